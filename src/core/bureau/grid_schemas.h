// The column schemas of the stamp-duty detail grids, declared with the configuration
// constants: the workbook window hands them to the grid input dialog.
#pragma once

#include <string_view>

namespace mbtq::bureau {

// Settlement details (实际结算信息) of one 序号.
inline constexpr std::string_view kSjjsxxSchema =
    "{\r\n"
    "\"COLUMNS\":[\r\n"
    "{\r\n"
    "\"NAME\":\"sjjsrq\",\r\n"
    "\"CHSNAME\":\"实际结算日期\",\r\n"
    "\"DATATYPE\":\"DATE\",\r\n"
    "\"DATASIZE\":\"10\",\r\n"
    "\"DISPWIDTH\":\"90\",\r\n"
    "\"MUST\":\"TRUE\",\r\n"
    "\"FOOTER_TYPE\":\"COUNT\",\r\n"
    "\"FOOTER_VAL\":\"\"\r\n"
    "},\r\n"
    "{\r\n"
    "\"NAME\":\"sjjsje\",\r\n"
    "\"CHSNAME\":\"实际结算金额\",\r\n"
    "\"DATATYPE\":\"CURRENCY\",\r\n"
    "\"DATASIZE\":\"0\",\r\n"
    "\"DISPWIDTH\":\"120\",\r\n"
    "\"MUST\":\"TRUE\",\r\n"
    "\"FOOTER_TYPE\":\"SUM\",\r\n"
    "\"FOOTER_VAL\":\"\"\r\n"
    "}\r\n"
    "]\r\n"
    "}";

// Counterparties (对方书立人信息) of one 序号.
inline constexpr std::string_view kSlrxxSchema =
    "{\r\n"
    "\"COLUMNS\":[\r\n"
    "{\r\n"
    "\"NAME\":\"dfslrmc\",\r\n"
    "\"CHSNAME\":\"对方书立人名称\",\r\n"
    "\"DATATYPE\":\"TEXT\",\r\n"
    "\"DATASIZE\":\"200\",\r\n"
    "\"DISPWIDTH\":\"120\",\r\n"
    "\"MUST\":\"TRUE\",\r\n"
    "\"FOOTER_TYPE\":\"TEXT\",\r\n"
    "\"FOOTER_VAL\":\"合计\"\r\n"
    "},\r\n"
    "{\r\n"
    "\"NAME\":\"dfslrnsrsbh\",\r\n"
    "\"CHSNAME\":\"对方书立人纳税人识别号（统一社会信用代码）\",\r\n"
    "\"DATATYPE\":\"TEXT\",\r\n"
    "\"DATASIZE\":\"20\",\r\n"
    "\"DISPWIDTH\":\"120\",\r\n"
    "\"MUST\":\"TRUE\",\r\n"
    "\"FOOTER_TYPE\":\"COUNT\",\r\n"
    "\"FOOTER_VAL\":\"\"\r\n"
    "},\r\n"
    "{\r\n"
    "\"NAME\":\"dfslrsjje\",\r\n"
    "\"CHSNAME\":\"对方书立人涉及金额\",\r\n"
    "\"DATATYPE\":\"CURRENCY\",\r\n"
    "\"DATASIZE\":\"0\",\r\n"
    "\"DISPWIDTH\":\"90\",\r\n"
    "\"MUST\":\"TRUE\",\r\n"
    "\"FOOTER_TYPE\":\"SUM\",\r\n"
    "\"FOOTER_VAL\":\"\"\r\n"
    "}\r\n"
    "]\r\n"
    "}";

}  // namespace mbtq::bureau
