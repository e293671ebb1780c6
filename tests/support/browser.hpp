#pragma once
// Pages in a real browser: Debian's chromium, headless, as root without its
// sandbox, with a fresh profile per start and its background traffic off
// (there is no network to reach). Each start costs a second or two: tests
// ask for the DOM and a screenshot of a page, and little else.

#include <cstddef>
#include <filesystem>
#include <string>

namespace staffomat::test {

// The chromium binary: STAFFOMAT_CHROMIUM when set, else "chromium" on PATH;
// empty when there is none.
std::string chromium_binary();

struct BrowserResult {
    int status = -1;
    std::string out;  // standard output: the DOM for dump_dom
    std::string err;  // standard error, for a failure message
};

// The DOM of the page after its scripts ran, as Chromium serialises it.
// work is a folder for the profile and the output files; query (without
// "?") goes to the page's address, and a width and height other than 0 set
// the window's size.
BrowserResult dump_dom(const std::filesystem::path& page, const std::filesystem::path& work,
                       const std::string& query = {}, int width = 0, int height = 0);

// A PNG screenshot of the top of the page in a window of the given size.
BrowserResult screenshot(const std::filesystem::path& page, const std::filesystem::path& png,
                         int width, int height, const std::filesystem::path& work);

// What a PNG holds: its size and how many distinct colours (up to `limit`,
// counting stops there). False when the file is not a PNG it can read.
struct PngFacts {
    int width = 0, height = 0;
    std::size_t colours = 0;
};
bool png_facts(const std::filesystem::path& png, PngFacts& out, std::size_t limit = 4096);

}  // namespace staffomat::test
