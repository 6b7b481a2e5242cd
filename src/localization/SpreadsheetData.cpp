/*
 * Stores spreadsheet cells by worksheet and position, and tells the type system which fields of
 * the service's answers to fill. The records nest: a WorksheetTemplate holds Sheets, whose
 * SheetProperties hold GridProperties, while a SheetData holds its cells as StringArrayWrapper
 * entries. The cell store and the records do not call each other.
 */
#include "localization/SpreadsheetData.h"

namespace Quarn::Framework::Localization {

void SpreadsheetData::SetData(int worksheetIndex, int row, int col, const std::string& data) {
    // Creates the worksheet on its first cell and overwrites a cell already set. Row 2, column 10
    // is stored under "2:10"; the colon keeps (1,12) and (11,2) apart. The keys sort as text, so
    // iteration meets "10:1" before "2:1".
    worksheets[worksheetIndex][CellKey(row, col)] = data;
}

std::string SpreadsheetData::GetData(int worksheetIndex, int row, int col) const {
    // Uses find and not the index operator, which would insert an empty worksheet and isn't
    // allowed in a const method. A cell holding empty text looks the same to the caller as a
    // missing one.
    auto sheet = worksheets.find(worksheetIndex);
    if (sheet == worksheets.end()) return {};
    auto cell = sheet->second.find(CellKey(row, col));
    return cell == sheet->second.end() ? std::string() : cell->second;
}

void SpreadsheetProperties::Register(engine::TypeBuilder<SpreadsheetProperties>& t) {
    t.Setting("title", &SpreadsheetProperties::title);
}

void GridProperties::Register(engine::TypeBuilder<GridProperties>& t) {
    t.Setting("rowCount", &GridProperties::rowCount);
    t.Setting("columnCount", &GridProperties::columnCount);
}

void SheetProperties::Register(engine::TypeBuilder<SheetProperties>& t) {
    t.Setting("sheetId", &SheetProperties::sheetId);
    t.Setting("title", &SheetProperties::title);
    t.Setting("index", &SheetProperties::index);
    t.Setting("sheetType", &SheetProperties::sheetType);
    t.Setting("gridProperties", &SheetProperties::gridProperties);
}

void Sheet::Register(engine::TypeBuilder<Sheet>& t) {
    t.Setting("properties", &Sheet::properties);
}

void WorksheetTemplate::Register(engine::TypeBuilder<WorksheetTemplate>& t) {
    t.Setting("spreadsheetId", &WorksheetTemplate::spreadsheetId);
    t.Setting("properties", &WorksheetTemplate::properties);
    t.Setting("sheets", &WorksheetTemplate::sheets);
}

void StringArrayWrapper::Register(engine::TypeBuilder<StringArrayWrapper>& t) {
    // Gives each inner list a named field, so the cell at position 2 of entry 1 is read as
    // values[1].array[2].
    t.Setting("array", &StringArrayWrapper::array);
}

void SheetData::Register(engine::TypeBuilder<SheetData>& t) {
    t.Setting("range", &SheetData::range);
    t.Setting("majorDimension", &SheetData::majorDimension);
    t.Setting("values", &SheetData::values);
}

} // namespace Quarn::Framework::Localization

using namespace Quarn::Framework::Localization;
// These stand outside the namespace, so the short type names depend on the using directive above,
// while the quoted names are spelled out in full.
TOVRA_REGISTER_TYPE(SpreadsheetProperties, "Quarn.Framework.Localization.SpreadsheetProperties");
TOVRA_REGISTER_TYPE(GridProperties, "Quarn.Framework.Localization.GridProperties");
TOVRA_REGISTER_TYPE(SheetProperties, "Quarn.Framework.Localization.SheetProperties");
TOVRA_REGISTER_TYPE(Sheet, "Quarn.Framework.Localization.Sheet");
TOVRA_REGISTER_TYPE(WorksheetTemplate, "Quarn.Framework.Localization.WorksheetTemplate");
TOVRA_REGISTER_TYPE(StringArrayWrapper, "Quarn.Framework.Localization.StringArrayWrapper");
TOVRA_REGISTER_TYPE(SheetData, "Quarn.Framework.Localization.SheetData");
