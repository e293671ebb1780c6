/*
 * Runs headless Chromium through a shell on a local page and hands back its exit status and
 * output; a separate libpng reader measures a finished screenshot. Both page calls build their own
 * switches and end in the same runner, which adds the common ones, captures the two output streams
 * in files and reads them back once the process has ended. The PNG reader starts no browser, so it
 * has to be called after the screenshot has been written.
 */
#include "browser.hpp"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "scenario.hpp"

namespace staffomat::test {

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Single-quoted for the shell; our paths hold no single quote.
std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

BrowserResult run_chromium(const std::vector<std::string>& args, const fs::path& work) {
    // Numbers the starts within this process, so that a second start in the same work folder gets
    // its own profile and does not overwrite the first one's output files.
    static int starts = 0;
    const std::string tag = std::to_string(++starts);
    const fs::path profile = work / ("chromium-profile-" + tag);
    const fs::path out = work / ("chromium-" + tag + ".out");
    const fs::path err = work / ("chromium-" + tag + ".err");
    fs::create_directories(profile);
    // Without the background switches its requests are refused on a closed
    // network and the start waits for them.
    std::string cmd = "exec timeout 120 " + quoted(chromium_binary()) +
                      " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                      " --disable-background-networking --disable-component-update"
                      " --disable-sync --disable-dev-shm-usage --user-data-dir=" +
                      quoted(profile.string());
    // Each argument is quoted on its own, because a page address with a query can hold ? and &,
    // which the shell would otherwise interpret.
    for (const std::string& a : args) cmd += " " + quoted(a);
    cmd += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const RunResult r =
        run_program("/bin/sh", {"-c", cmd}, work, {}, work / ("chromium-" + tag + ".sh.out"));
    BrowserResult b;
    b.status = r.status;
    b.out = read_all(out);
    b.err = read_all(err) + r.output;
    // With an error code the removal does not throw, so a leftover profile cannot cost the caller
    // the result. The .out and .err files stay in work.
    std::error_code ec;
    fs::remove_all(profile, ec);
    return b;
}

std::string file_url(const fs::path& page) {
    return "file://" + fs::absolute(page).string();
}

}  // namespace

std::string chromium_binary() {
    // A variable that is set but empty counts as unset, and the search of PATH goes ahead.
    if (const char* c = std::getenv("STAFFOMAT_CHROMIUM"); c && *c) return c;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir) / "chromium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

BrowserResult dump_dom(const fs::path& page, const fs::path& work, const std::string& query,
                       int width, int height) {
    std::vector<std::string> args{"--dump-dom"};
    // Both sizes must be positive; one alone is ignored and Chromium keeps its default window.
    if (width > 0 && height > 0)
        args.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    args.push_back(file_url(page) + (query.empty() ? "" : "?" + query));
    return run_chromium(args, work);
}

BrowserResult screenshot(const fs::path& page, const fs::path& png, int width, int height,
                         const fs::path& work) {
    return run_chromium(
        {"--hide-scrollbars", "--screenshot=" + fs::absolute(png).string(),
         "--window-size=" + std::to_string(width) + "," + std::to_string(height), file_url(page)},
        work);
}

bool png_facts(const fs::path& png, PngFacts& out, std::size_t limit) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return false;
    // Set between begin and finish, this makes libpng convert every kind of PNG to four bytes per
    // pixel. The buffer size below is computed from it, and the colour loop steps by it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    std::set<uint32_t> colours;
    // Packs a pixel into one number, so opaque red (255, 0, 0, 255) becomes 0xFF0000FF; alpha
    // counts as part of the colour. The cast keeps the shift by 24 out of signed int.
    for (std::size_t i = 0; i + 3 < pixels.size() && colours.size() < limit; i += 4)
        colours.insert(static_cast<uint32_t>(pixels[i]) << 24 | pixels[i + 1] << 16 |
                       pixels[i + 2] << 8 | pixels[i + 3]);
    out.colours = colours.size();
    return true;
}

}  // namespace staffomat::test
