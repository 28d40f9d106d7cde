/*
 * Builds the list of package entries for saving a Workbook as .xlsx. PackageWriter::Build first
 * settles part names: workbook, styles and shared strings share the workbook's folder, and unnamed
 * sheets get worksheets/sheetN.xml names no other part uses. It then picks the active sheet and
 * renders every worksheet before any other part, because that fills the shared-string table whose
 * use count decides the content types, the workbook relationships and whether a strings part
 * exists. ContentTypes, RootRels, WorkbookRels and WorkbookXml each merge XML kept from the read
 * file with generated entries. WorkbookRels must run before WorkbookXml, since it assigns the
 * sheet relationship ids the sheets list refers to.
 */
#include "core/sheet/xlsx/xlsx_writer.h"

#include <exception>
#include <map>
#include <set>

#include "core/sheet/xlsx/xlsx_package_paths.h"
#include "core/sheet/xlsx/xlsx_write_parts.h"
#include "core/sheet/xlsx/xlsx_xml.h"

namespace mbtq::sheet {
namespace {

using namespace xlsx;

constexpr std::string_view kCtWorkbook =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::string_view kCtWorksheet =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr std::string_view kCtStyles =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr std::string_view kCtStrings =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr std::string_view kCtRels = "application/vnd.openxmlformats-package.relationships+xml";
// Ranks of kept workbook elements: everything below kBookViewsRank goes before bookViews, and
// ranks from kSheetsRank on go after <sheets>.
constexpr int kSheetsRank = 6;
constexpr int kBookViewsRank = 5;

// First kept part whose name matches exactly; null when there is none.
const KeptPart* FindKept(const Workbook& book, std::string_view name) {
  for (const KeptPart& p : book.kept_parts())
    if (p.name == name) return &p;
  return nullptr;
}

// Directory prefix including its trailing slash: "xl/workbook.xml" gives "xl/". A name without a
// slash gives an empty folder.
std::string Folder(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

class PackageWriter {
 public:
  explicit PackageWriter(const Workbook& book) : book_(book) {}

  std::vector<PackageEntry> Build() {
    wb_part_ = book_.workbook_part();
    std::string folder = Folder(wb_part_);
    styles_part_ = folder + "styles.xml";
    strings_part_ = folder + "sharedStrings.xml";
    // taken_ collects every name already in use so generated sheet names never collide. Later it
    // also decides which kept relationships and overrides still point at a part in the package.
    for (const KeptPart& p : book_.kept_parts()) taken_.insert(p.name);
    for (int i = 0; i < book_.SheetCount(); ++i)
      if (!book_.GetSheet(i).part_name().empty()) taken_.insert(book_.GetSheet(i).part_name());
    // Kept parts that we write ourselves now (a styles part under another name is gone).
    taken_.erase(styles_part_);
    taken_.erase(strings_part_);
    // The counter carries on across sheets. If a kept part is sheet1.xml, the first unnamed sheet
    // gets sheet2.xml and the next one starts trying at sheet3.xml.
    int next = 1;
    for (int i = 0; i < book_.SheetCount(); ++i) {
      std::string part = book_.GetSheet(i).part_name();
      if (part.empty()) {
        do part = folder + "worksheets/sheet" + std::to_string(next++) + ".xml";
        while (taken_.count(part));
        taken_.insert(part);
      }
      sheet_parts_.push_back(part);
    }

    // Excel repairs a workbook without a visible sheet or with a hidden active one.
    first_visible_ = -1;
    for (int i = 0; i < book_.SheetCount() && first_visible_ < 0; ++i)
      if (book_.GetSheet(i).state() == SheetState::kVisible) first_visible_ = i;
    // A hidden active sheet is moved to the first visible one. With no visible sheet at all, sheet
    // 0 becomes active, and WorkbookXml then writes it without a state.
    active_ = book_.active_sheet();
    if (first_visible_ >= 0 && book_.GetSheet(active_).state() != SheetState::kVisible)
      active_ = first_visible_;
    if (first_visible_ < 0) active_ = 0;

    // The worksheets are rendered before the other parts because WorksheetXml fills strings_, and
    // strings_.uses() is read just below.
    std::vector<PackageEntry> sheets;
    for (int i = 0; i < book_.SheetCount(); ++i)
      sheets.push_back({sheet_parts_[i], WorksheetXml(book_.GetSheet(i), i == active_, strings_)});
    std::vector<PackageEntry> out;
    out.push_back({"[Content_Types].xml", ContentTypes(strings_.uses() > 0)});
    out.push_back({"_rels/.rels", RootRels()});
    out.push_back({RelsPartOf(wb_part_), WorkbookRels(strings_.uses() > 0)});
    out.push_back({wb_part_, WorkbookXml()});
    out.push_back({styles_part_, StylesXml(book_)});
    if (strings_.uses() > 0) out.push_back({strings_part_, strings_.Xml()});
    for (PackageEntry& e : sheets) out.push_back(std::move(e));
    // Every other kept part is passed through unchanged. The root files, the workbook rels, styles
    // and strings are skipped because they were generated above.
    for (const KeptPart& p : book_.kept_parts()) {
      if (p.name == "[Content_Types].xml" || p.name == "_rels/.rels" ||
          p.name == RelsPartOf(wb_part_) || p.name == styles_part_ || p.name == strings_part_)
        continue;
      out.push_back({p.name, p.data});
    }
    return out;
  }

 private:
  // Defaults start with rels and xml, and kept Default entries replace or add extensions. A kept
  // Override survives only for a part that is still in the package, and the workbook's kept
  // content type is reused. The generated overrides are assigned last so they win over kept ones.
  // std::map writes both lists sorted by key, with a leading slash on each PartName.
  std::string ContentTypes(bool with_strings) {
    std::map<std::string, std::string> defaults{{"rels", std::string(kCtRels)},
                                                {"xml", "application/xml"}};
    std::map<std::string, std::string> overrides;
    std::string wb_type(kCtWorkbook);
    pugi::xml_document doc;
    if (const KeptPart* kept = FindKept(book_, "[Content_Types].xml");
        kept && ParsePart(kept->data, "[Content_Types].xml", &doc, nullptr)) {
      for (pugi::xml_node n = Root(doc).first_child(); n; n = n.next_sibling()) {
        if (Is(n, "Default")) {
          defaults[Attr(n, "Extension").value()] = Attr(n, "ContentType").value();
        } else if (Is(n, "Override")) {
          std::string part = ResolveTarget("", Attr(n, "PartName").value());
          if (part == wb_part_) wb_type = Attr(n, "ContentType").value();  // .xlsm stays .xlsm
          if (FindKept(book_, part) && taken_.count(part))
            overrides[part] = Attr(n, "ContentType").value();
        }
      }
    }
    overrides[wb_part_] = wb_type;
    overrides[styles_part_] = kCtStyles;
    if (with_strings) overrides[strings_part_] = kCtStrings;
    for (const std::string& p : sheet_parts_) overrides[p] = kCtWorksheet;
    std::string out(kXmlDecl);
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const auto& [ext, type] : defaults) {
      out += "<Default";
      AppendAttr(out, "Extension", ext);
      AppendAttr(out, "ContentType", type);
      out += "/>";
    }
    for (const auto& [part, type] : overrides) {
      out += "<Override";
      AppendAttr(out, "PartName", "/" + part);
      AppendAttr(out, "ContentType", type);
      out += "/>";
    }
    out += "</Types>";
    return out;
  }

  // The kept root rels are returned verbatim when they contain an officeDocument relationship to
  // the current workbook part. Otherwise a single rId1 relationship to it is generated.
  std::string RootRels() {
    if (const KeptPart* kept = FindKept(book_, "_rels/.rels")) {
      std::vector<Relationship> rels;
      if (ParseRelationships(kept->data, "", &rels))
        for (const Relationship& r : rels)
          if (TypeIs(r.type, kRelOfficeDocument) && r.part == wb_part_) return kept->data;
    }
    std::string out(kXmlDecl);
    out +=
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"";
    out += kRelOfficeDocument;
    out += "\"";
    AppendAttr(out, "Target", wb_part_);
    out += "/></Relationships>";
    return out;
  }

  // Skips ids already used by kept relationships. With kept rId1 and rId3, successive calls return
  // rId2, rId4, rId5.
  std::string NewId() {
    std::string id;
    do id = "rId" + std::to_string(next_id_++);
    while (ids_.count(id));
    ids_.insert(id);
    return id;
  }

  void AppendRel(std::string& out, const std::string& id, std::string_view type,
                 const std::string& target, bool external) {
    out += "<Relationship";
    AppendAttr(out, "Id", id);
    AppendAttr(out, "Type", type);
    AppendAttr(out, "Target", target);
    if (external) out += " TargetMode=\"External\"";
    out += "/>";
  }

  // Kept relationships of the regenerated kinds (worksheet, styles, shared strings) and calcChain
  // are dropped, as are any whose target part is not in taken_. The surviving ids are registered
  // before the first NewId so they are never reused. A relationship without a resolved part is
  // written as External. sheet_ids_ is filled in sheet order for WorkbookXml.
  std::string WorkbookRels(bool with_strings) {
    std::vector<Relationship> kept_rels;
    if (const KeptPart* kept = FindKept(book_, RelsPartOf(wb_part_)))
      ParseRelationships(kept->data, wb_part_, &kept_rels);
    std::string out(kXmlDecl);
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<const Relationship*> keep;
    for (const Relationship& r : kept_rels) {
      if (TypeIs(r.type, kRelWorksheet) || TypeIs(r.type, kRelStyles) ||
          TypeIs(r.type, kRelSharedStrings) || TypeIs(r.type, "/calcChain"))
        continue;
      // A relationship to a part that is no longer in the package would need a repair.
      if (!r.part.empty() && !taken_.count(r.part)) continue;
      ids_.insert(r.id);
      keep.push_back(&r);
    }
    for (const Relationship* r : keep) AppendRel(out, r->id, r->type, r->target, r->part.empty());
    for (const std::string& part : sheet_parts_) {
      sheet_ids_.push_back(NewId());
      AppendRel(out, sheet_ids_.back(), kRelWorksheet, RelativeTarget(wb_part_, part), false);
    }
    AppendRel(out, NewId(), kRelStyles, RelativeTarget(wb_part_, styles_part_), false);
    if (with_strings)
      AppendRel(out, NewId(), kRelSharedStrings, RelativeTarget(wb_part_, strings_part_), false);
    out += "</Relationships>";
    return out;
  }

  // Reparses the kept bookViews, sets activeTab to active_ (adding it when missing) and resets a
  // present firstSheet to 0. It then reprints through KeepElement, so the depth limit applies. A
  // missing or unusable element falls back to a minimal bookViews.
  std::string BookViews(const KeptXml* kept) {
    pugi::xml_document doc;
    if (kept && doc.load_buffer(kept->xml.data(), kept->xml.size(), pugi::parse_default)) {
      pugi::xml_node view = Child(Root(doc), "workbookView");
      if (view) {
        pugi::xml_attribute a = Attr(view, "activeTab");
        if (!a) a = view.append_attribute("activeTab");
        a.set_value(active_);
        if (pugi::xml_attribute first = Attr(view, "firstSheet")) first.set_value(0);
        std::vector<KeptXml> printed;
        KeepElement(Root(doc), kBookViewsRank, &printed);
        if (!printed.empty()) return printed[0].xml;
      }
    }
    return "<bookViews><workbookView activeTab=\"" + std::to_string(active_) + "\"/></bookViews>";
  }

  std::string WorkbookXml() {
    const KeptPartXml& kept = book_.kept_workbook();
    std::string out(kXmlDecl);
    OpenRoot(out, "workbook", kept.root_attributes, true);
    const KeptXml* views = nullptr;
    // When several rank-5 elements mention bookViews, the last one is rewritten. The others are
    // emitted unchanged after it.
    for (const KeptXml& k : kept.elements)
      if (k.rank == kBookViewsRank && k.xml.find("bookViews") != std::string::npos) views = &k;
    for (int rank = 0; rank < kBookViewsRank; ++rank) AppendKept(out, kept.elements, rank);
    out += BookViews(views);
    for (const KeptXml& k : kept.elements)
      if (k.rank == kBookViewsRank && &k != views) out += k.xml;
    out += "<sheets>";
    for (int i = 0; i < book_.SheetCount(); ++i) {
      const Sheet& s = book_.GetSheet(i);
      out += "<sheet";
      AppendAttr(out, "name", s.caption());
      // sheetId is renumbered from each sheet's position, so sheet i gets i + 1.
      out += " sheetId=\"" + std::to_string(i + 1) + '"';
      // When no sheet is visible, sheet 0 is written without a state attribute, which makes it
      // visible to match active_.
      bool shown = first_visible_ < 0 && i == 0;
      if (s.state() == SheetState::kHidden && !shown) out += " state=\"hidden\"";
      if (s.state() == SheetState::kVeryHidden && !shown) out += " state=\"veryHidden\"";
      AppendAttr(out, "r:id", sheet_ids_[i]);
      out += "/>";
    }
    out += "</sheets>";
    for (int rank = kSheetsRank; rank <= 19; ++rank) AppendKept(out, kept.elements, rank);
    out += "</workbook>";
    return out;
  }

  const Workbook& book_;
  std::string wb_part_, styles_part_, strings_part_;
  std::set<std::string> taken_;
  std::vector<std::string> sheet_parts_;
  std::vector<std::string> sheet_ids_;
  // ids_ holds every relationship id in the workbook rels, kept or generated; NewId consults it.
  std::set<std::string> ids_;
  int next_id_ = 1;
  int first_visible_ = -1;
  int active_ = 0;
  SharedStrings strings_;
};

}  // namespace

// A fresh PackageWriter per call, since Build fills its members and is not meant to run twice.
std::vector<PackageEntry> XlsxEntries(const Workbook& book) { return PackageWriter(book).Build(); }

bool SaveXlsx(const Workbook& book, const std::filesystem::path& path, std::string* error) {
  try {
    // A workbook without sheets is refused before anything is written.
    if (book.SheetCount() == 0) {
      if (error) *error = "工作簿中没有工作表，无法保存";
      return false;
    }
    return WritePackage(path, XlsxEntries(book), error);
  } catch (const std::exception& e) {
    if (error) *error = std::string("无法保存工作簿：") + e.what();
    return false;
  }
}

}  // namespace mbtq::sheet
