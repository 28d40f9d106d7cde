/*
 * Turns the unpacked entries of an .xlsx package into a Workbook. PackageReader indexes the
 * entries by name, finds the workbook part through the root relationships, and reads the styles
 * and shared strings named by the workbook relationships. It then reads each worksheet listed in
 * <sheets>, in file order. Each part it models goes into a consumed set, and all other entries are
 * moved into the workbook's kept parts. The three Load functions differ only in where the entries
 * come from; all pass through ReadEntries, which turns a thrown exception into nullptr with an
 * error text.
 */
#include "core/sheet/xlsx/xlsx_reader.h"

#include <exception>
#include <new>
#include <set>
#include <unordered_map>

#include "core/sheet/formula/calc_engine.h"
#include "core/sheet/xlsx/xlsx_package.h"
#include "core/sheet/xlsx/xlsx_package_paths.h"
#include "core/sheet/xlsx/xlsx_read_parts.h"
#include "core/sheet/xlsx/xlsx_xml.h"

namespace mbtq::sheet {
namespace {

using namespace xlsx;

// The order of workbook.xml children the file format demands.
int WorkbookRank(std::string_view name) {
  static const char* const kOrder[] = {"fileVersion",    "fileSharing",
                                       "workbookPr",     "workbookProtection",
                                       "bookViews",      "sheets",
                                       "functionGroups", "externalReferences",
                                       "definedNames",   "calcPr",
                                       "oleSize",        "customWorkbookViews",
                                       "pivotCaches",    "smartTagPr",
                                       "smartTagTypes",  "webPublishing",
                                       "fileRecoveryPr", "webPublishObjects",
                                       "extLst"};
  for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
    if (name == kOrder[i]) return i + 1;
  return -1;
}

class PackageReader {
 public:
  PackageReader(std::vector<PackageEntry>& entries, std::string* error)
      : entries_(entries), error_(error) {
    // If a name repeats, the later entry's position wins.
    for (size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].name] = i;
  }

  std::unique_ptr<Workbook> Read() {
    auto book = std::make_unique<Workbook>();
    std::string workbook_part = FindWorkbookPart();
    std::string* wb_data = Data(workbook_part);
    if (!wb_data) return Fail("不是有效的 .xlsx 文件：缺少工作簿部件");
    book->set_workbook_part(workbook_part);
    consumed_.insert(workbook_part);

    std::vector<Relationship> rels;
    if (const std::string* d = Data(RelsPartOf(workbook_part)))
      if (!ParseRelationships(*d, workbook_part, &rels)) return Fail("工作簿关系部件格式错误");
    std::unordered_map<std::string, const Relationship*> by_id;
    std::string styles_part, strings_part;
    for (const Relationship& r : rels) {
      by_id[r.id] = &r;
      if (TypeIs(r.type, kRelStyles)) styles_part = r.part;
      if (TypeIs(r.type, kRelSharedStrings)) strings_part = r.part;
      // Marking the part consumed keeps it out of kept_parts, so it is dropped.
      if (TypeIs(r.type, "/calcChain")) consumed_.insert(r.part);  // rebuilt by Excel itself
    }

    // Styles and strings must be ready before any worksheet, because SheetInput hands their tables
    // to ReadWorksheet. A missing styles part leaves xf_map empty.
    std::vector<uint32_t> xf_map;
    if (const std::string* d = Data(styles_part)) {
      if (!ReadStyles(*d, *book, &xf_map, error_)) return nullptr;
      consumed_.insert(styles_part);
    }
    std::vector<std::string> strings;
    if (const std::string* d = Data(strings_part)) {
      if (!ReadSharedStrings(*d, &strings, error_)) return nullptr;
      consumed_.insert(strings_part);
    }

    pugi::xml_document doc;
    if (!ParsePart(*wb_data, workbook_part, &doc, error_)) return nullptr;
    pugi::xml_node root = Root(doc);
    if (!Is(root, "workbook")) return Fail(workbook_part + "：不是工作簿");
    KeptPartXml& kept = book->kept_workbook();
    kept.root_attributes = Attributes(root);
    int last_rank = 0;
    int active_tab = 0;
    pugi::xml_node sheets;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      std::string_view k = LocalName(c.name());
      int rank = WorkbookRank(k);
      // An unknown child takes the last known rank so it is kept in place.
      if (rank < 0) rank = last_rank;
      last_rank = rank;
      if (k == "sheets") {
        sheets = c;
        continue;
      }
      // Only the first workbookView's activeTab is used. It counts every <sheet> entry, which is
      // why file_index also advances for entries that are skipped below.
      if (k == "bookViews") active_tab = Attr(Child(c, "workbookView"), "activeTab").as_int(0);
      if (!KeepElement(c, rank, &kept.elements)) return Fail(workbook_part + "：XML 嵌套过深");
    }
    std::vector<CellRef> uncached;
    SheetInput input{&strings, &xf_map, &cells_left_, &uncached};
    int file_index = 0;
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
      if (!Is(s, "sheet")) continue;
      // this_index counts chart sheets too. If the active tab is a chart sheet, SetActiveSheet is
      // never called.
      int this_index = file_index++;
      auto it = by_id.find(Attr(s, "id").value());
      if (it == by_id.end() || !TypeIs(it->second->type, kRelWorksheet)) continue;  // chart sheets
      const std::string& part = it->second->part;
      std::string* data = Data(part);
      if (!data) return Fail(std::string("工作表部件缺失：") + Attr(s, "name").value());
      // Two entries that name the same part, or a part already read as styles or strings, are
      // refused rather than read twice.
      if (!consumed_.insert(part).second) return Fail("工作表部件重复：" + part);
      std::string why;
      Sheet* sheet = book->AddSheet(Attr(s, "name").value(), &why);
      if (!sheet) return Fail("工作表名称无效：" + why);
      std::string_view state = Attr(s, "state").value();
      if (state == "hidden") sheet->SetState(SheetState::kHidden);
      if (state == "veryHidden") sheet->SetState(SheetState::kVeryHidden);
      sheet->set_part_name(part);
      if (!ReadWorksheet(*data, part, input, *sheet, error_)) return nullptr;
      std::string().swap(*data);  // spent: give the memory back before the next sheet
      // SheetCount() - 1 is the model index of the sheet just added.
      if (this_index == active_tab) book->SetActiveSheet(book->SheetCount() - 1);
    }
    if (book->SheetCount() == 0) return Fail("工作簿中没有工作表");
    // ReadWorksheet fills uncached across all sheets. Calculation waits until every sheet exists,
    // so references to later sheets see their cells.
    CalcEngine::CalculateUncached(*book, uncached);

    // Unconsumed entries are moved, leaving their data in entries empty.
    for (PackageEntry& e : entries_)
      if (!consumed_.count(e.name)) book->kept_parts().push_back({e.name, std::move(e.data)});
    return book;
  }

 private:
  std::unique_ptr<Workbook> Fail(const std::string& text) {
    if (error_) *error_ = text;
    return nullptr;
  }

  std::string* Data(const std::string& part) {
    // An empty name means the relationship was not found, so it reads as an absent part.
    if (part.empty()) return nullptr;
    auto it = index_.find(part);
    return it == index_.end() ? nullptr : &entries_[it->second].data;
  }

  // The first officeDocument target that exists wins. Otherwise the conventional path is returned,
  // and Read fails if that is absent too.
  std::string FindWorkbookPart() {
    std::vector<Relationship> rels;
    if (const std::string* d = Data("_rels/.rels"); d && ParseRelationships(*d, "", &rels))
      for (const Relationship& r : rels)
        if (TypeIs(r.type, kRelOfficeDocument) && Data(r.part)) return r.part;
    return "xl/workbook.xml";
  }

  std::vector<PackageEntry>& entries_;
  std::string* error_;
  std::unordered_map<std::string, size_t> index_;
  std::set<std::string> consumed_;
  // A pointer to this count goes into the one SheetInput shared by every sheet, so a single budget
  // spans the workbook.
  size_t cells_left_ = kMaxCells;
};

// Out-of-memory and any other std::exception become nullptr with an error text, so no exception
// leaves the loaders.
std::unique_ptr<Workbook> ReadEntries(std::vector<PackageEntry>& entries, std::string* error) {
  try {
    return PackageReader(entries, error).Read();
  } catch (const std::bad_alloc&) {
    if (error) *error = "内存不足，无法打开工作簿";
  } catch (const std::exception& e) {
    if (error) *error = std::string("无法打开工作簿：") + e.what();
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Workbook> LoadXlsx(const std::filesystem::path& path, std::string* error) {
  std::vector<PackageEntry> entries;
  if (!ReadPackage(path, &entries, error)) return nullptr;
  return ReadEntries(entries, error);
}

// The vector is taken by value, so moving texts out and emptying sheet data never touches the
// caller's copy.
std::unique_ptr<Workbook> LoadXlsxEntries(std::vector<PackageEntry> entries, std::string* error) {
  return ReadEntries(entries, error);
}

std::unique_ptr<Workbook> LoadXlsxMemory(const void* data, size_t size, std::string* error) {
  std::vector<PackageEntry> entries;
  if (!ReadPackageMemory(data, size, &entries, error)) return nullptr;
  return ReadEntries(entries, error);
}

}  // namespace mbtq::sheet
