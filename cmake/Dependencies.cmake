# Every library comes from Debian's packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(SDL2_image REQUIRED)  # no version: its config file mishandles versions
find_package(OpenAL REQUIRED)
find_package(box2d REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
pkg_check_modules(V4L2 REQUIRED IMPORTED_TARGET libv4l2)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# One interface target carries the whole set, so each module's .cpp may use what it needs
# while headers stay free of library includes.
add_library(tovra_deps INTERFACE)
target_link_libraries(tovra_deps INTERFACE
  SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image OpenAL::OpenAL box2d::box2d
  nlohmann_json::nlohmann_json CURL::libcurl ICU::uc ICU::i18n fmt::fmt Threads::Threads
  PkgConfig::SNDFILE PkgConfig::V4L2)
