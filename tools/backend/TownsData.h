#pragma once

#include <string_view>

namespace backend {

// The municipalities of Honduras as "codigo,departamento,municipio" CSV, built into the program.
std::string_view BuiltInTownsCsv();

} // namespace backend
