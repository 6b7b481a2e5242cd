#pragma once

#include "engine/core/Type.h"

#include <map>
#include <string>
#include <vector>

namespace Quarn::Framework::Localization {

// The authoring tool's cell store: per worksheet index, cells keyed "row:column".
class SpreadsheetData {
public:
    std::map<int, std::map<std::string, std::string>> worksheets;

    void SetData(int worksheetIndex, int row, int col, const std::string& data);
    // The cell's text, or the empty text when the worksheet or the cell is missing.
    std::string GetData(int worksheetIndex, int row, int col) const;

    static std::string CellKey(int row, int col) { return std::to_string(row) + ":" + std::to_string(col); }
};

// Records of the spreadsheet service's JSON answers, read by the authoring tool.
struct SpreadsheetProperties {
    std::string title;
    static void Register(engine::TypeBuilder<SpreadsheetProperties>& t);
};

struct GridProperties {
    int rowCount = 0;
    int columnCount = 0;
    static void Register(engine::TypeBuilder<GridProperties>& t);
};

struct SheetProperties {
    int sheetId = 0;
    std::string title;
    int index = 0;
    std::string sheetType;
    GridProperties gridProperties;
    static void Register(engine::TypeBuilder<SheetProperties>& t);
};

struct Sheet {
    SheetProperties properties;
    static void Register(engine::TypeBuilder<Sheet>& t);
};

struct WorksheetTemplate {
    std::string spreadsheetId;
    SpreadsheetProperties properties;
    std::vector<Sheet> sheets;
    static void Register(engine::TypeBuilder<WorksheetTemplate>& t);
};

// The cells of one row.
struct StringArrayWrapper {
    std::vector<std::string> array;
    static void Register(engine::TypeBuilder<StringArrayWrapper>& t);
};

struct SheetData {
    std::string range;
    std::string majorDimension;
    std::vector<StringArrayWrapper> values;
    static void Register(engine::TypeBuilder<SheetData>& t);
};

} // namespace Quarn::Framework::Localization
