// The house listing (房源信息采集) is not uploaded: its submission saves the workbook where the
// clerk chooses and offers to show the file.
#pragma once

namespace mbtq::workbook {

class ReportBook;

// Whether the book's function is the house listing.
bool IsHouseListing(const ReportBook& book);

// The save dialog ("*.xlsx|*.xlsx", proposed name the template title); a name without
// ".xlsx" gets it; the workbook is written atomically; then "已成功保存为 <path>。" with the
// question whether to show the folder, Yes shows the file. False when cancelled (nothing
// written) or when the write failed ("Err:" + message).
bool SaveHouseListing(ReportBook& book);

}  // namespace mbtq::workbook
