#pragma once

// The scratch folder of one run of the tovra program: its script, data, output and pictures, gone
// when the test ends, passed or failed.
//
// TOVRA_E2E_SHOTS keeps the pictures of every run in a folder of one's choice, each run's under its
// own name (<folder>/<name>/), to look at them.
#include "engine/render/Color32.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace e2e {

class RunFolder {
public:
    // Makes <temp>/tovra-<name>-XXXXXX; a failure to make it ends the test.
    explicit RunFolder(const std::string& name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("tovra-" + name + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make the scratch folder " + pattern);
        dir = pattern;
        const char* keep = std::getenv("TOVRA_E2E_SHOTS");
        shots = keep && *keep ? std::filesystem::path(keep) / name : dir;
        std::filesystem::create_directories(shots);
    }
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return dir; }

    // Where the picture of that name is taken.
    std::string Shot(const std::string& name) const { return (shots / name).string(); }

    // The picture taken under that name; an empty texture, and a failure naming the file, when it
    // cannot be read.
    engine::Texture Load(const std::string& name) const {
        const std::string file = Shot(name);
        auto t = engine::ImageCodec::LoadFile(file);
        if (!t) {
            ADD_FAILURE() << "cannot read the picture " << file;
            return engine::Texture();
        }
        return *t;
    }

    // Writes the run's script.txt and gives its path.
    std::string Script(const std::string& text) const {
        const std::filesystem::path file = dir / "script.txt";
        std::ofstream(file) << text;
        return file.string();
    }

private:
    std::filesystem::path dir;
    std::filesystem::path shots;
};

// Each channel within the tolerance; the alpha is not compared.
inline bool Near(engine::Color32 a, engine::Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The pixels of the help hand's skin, finger up or pressed, in the box [x0, x1) x [y0, y1). Few
// pictures share its hue; a badge's rim comes near it, so look clear of badges.
inline int HandSkinPixels(const engine::Texture& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(t.Height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(t.Width(), x1); ++x) {
            engine::Color32 c = t.GetPixel(x, y);
            int gb = c.g - c.b;
            n += c.r > 220 && c.g > 170 && c.g < 215 && c.b > 135 && c.b < 180 && gb > 20 && gb < 45;
        }
    return n;
}

} // namespace e2e
