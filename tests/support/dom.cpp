/*
 * Turns an HTML string into a flat vector of elements and answers simple queries on it. parse_dom
 * makes one forward scan: run() decides at each '<' what follows, element() appends the element
 * and puts its index on the stack of open elements, and end_tag() takes it off again. Text goes to
 * each element open at that moment, which is how an ancestor comes to hold the text of its
 * descendants. Elements refer to their parents by index, since the vector may move while it grows.
 * The queries return pointers into the finished vector, so the Dom must outlive them unchanged.
 */
#include "dom.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <sstream>

namespace staffomat::test {

namespace {

// These never get an end tag. If one went on the open stack, the elements after it would count as
// its children until the end tag of an outer element cleared it.
const std::set<std::string> void_elements = {"area",   "base",  "br",    "col",  "embed",
                                             "hr",     "img",   "input", "link", "meta",
                                             "source", "track", "wbr"};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first byte tells the length, each further byte carries six bits. U+20AC takes three bytes:
// 0xE0 | 2 = E2, 0x80 | 2 = 82, 0x80 | 0x2C = AC.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

struct Reader {
    const std::string& s;
    std::size_t i = 0;
    Dom dom;
    // Indexes into dom.elements, outermost first; the last one is the parent of the next element.
    std::vector<int> open;

    void add_text(const std::string& raw) {
        const std::string t = decode_entities(raw);
        for (const int e : open) dom.elements[e].text += t;
    }

    void skip_space() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }

    // Serves tag and attribute names alike. It returns an empty string, without moving, when it
    // starts on a delimiter, and start_tag relies on that.
    std::string name_token() {
        const std::size_t start = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '>' &&
               s[i] != '/' && s[i] != '=')
            ++i;
        return lower(s.substr(start, i - start));
    }

    std::string attr_value() {
        skip_space();
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
            const char q = s[i++];
            const std::size_t end = s.find(q, i);
            const std::string v = s.substr(i, end - i);
            i = end == std::string::npos ? s.size() : end + 1;
            return decode_entities(v);
        }
        // An unquoted value ends only at white space or '>', so a slash belongs to it: href=/a/
        // gives "/a/".
        const std::size_t start = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '>') ++i;
        return decode_entities(s.substr(start, i - start));
    }

    // At '<' of a start tag; returns whether it closed itself ("/>").
    bool start_tag(Element& e) {
        ++i;
        e.name = name_token();
        while (i < s.size()) {
            skip_space();
            if (s.compare(i, 2, "/>") == 0) {
                i += 2;
                return true;
            }
            if (s[i] == '>') {
                ++i;
                return false;
            }
            const std::string name = name_token();
            if (name.empty()) {
                // A stray '/' or '=' yields no name; without this step the loop would stay on it
                // forever.
                ++i;
                continue;
            }
            skip_space();
            std::string value;
            if (i < s.size() && s[i] == '=') {
                ++i;
                value = attr_value();
            }
            // emplace keeps the first value when an attribute is repeated, as HTML does.
            e.attrs.emplace(name, value);
        }
        return false;
    }

    void end_tag() {
        i += 2;
        const std::string name = name_token();
        i = std::min(s.find('>', i), s.size()) + 1;
        const auto it = std::find_if(open.rbegin(), open.rend(),
                                     [&](int e) { return dom.elements[e].name == name; });
        // Closes the innermost open element of that name and whatever is still open inside it:
        // with html, div, p open, "</div>" removes div and p. The base() of the next reverse
        // iterator points at the match itself. An end tag without a match changes nothing.
        if (it != open.rend()) open.erase(std::next(it).base(), open.end());
    }

    void raw_text(const std::string& name) {
        // Lowering changes no byte positions, so the index found also fits s. The text is added
        // without decoding entities, and i stops at the end tag, which run() then handles.
        const std::size_t end = lower(s).find("</" + name, i);
        const std::size_t stop = end == std::string::npos ? s.size() : end;
        for (const int e : open) dom.elements[e].text += s.substr(i, stop - i);
        i = stop;
    }

    void element() {
        Element e;
        e.parent = open.empty() ? -1 : open.back();
        const bool closed = start_tag(e);
        // Copied because e is moved into the vector before the name is used again.
        const std::string name = e.name;
        dom.elements.push_back(std::move(e));
        if (closed || void_elements.count(name)) return;
        open.push_back(static_cast<int>(dom.elements.size()) - 1);
        if (name == "script" || name == "style") raw_text(name);
    }

    void run() {
        while (i < s.size()) {
            const std::size_t lt = s.find('<', i);
            if (lt != i) {
                add_text(s.substr(i, lt == std::string::npos ? std::string::npos : lt - i));
                if (lt == std::string::npos) break;
                i = lt;
            }
            // Comments must be tested before other "<!" markup, because they may contain '>' and
            // end only at "-->".
            if (s.compare(i, 4, "<!--") == 0) {
                i = std::min(s.find("-->", i), s.size() - 3) + 3;
            } else if (s.compare(i, 2, "<!") == 0 || s.compare(i, 2, "<?") == 0) {
                i = std::min(s.find('>', i), s.size() - 1) + 1;
            } else if (s.compare(i, 2, "</") == 0) {
                end_tag();
            } else if (i + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 1]))) {
                element();
            } else {
                // A '<' before anything but a letter is plain text, as in "a < b".
                add_text("<");
                ++i;
            }
        }
    }
};

}  // namespace

std::string Element::attr(const std::string& name) const {
    const auto it = attrs.find(name);
    return it == attrs.end() ? std::string() : it->second;
}

// Compares whole words, so "btn" does not match class="btn-primary".
bool Element::has_class(const std::string& cls) const {
    std::istringstream in(attr("class"));
    std::string c;
    while (in >> c)
        if (c == cls) return true;
    return false;
}

std::vector<const Element*> Dom::all(const std::function<bool(const Element&)>& pred) const {
    std::vector<const Element*> out;
    for (const Element& e : elements)
        if (pred(e)) out.push_back(&e);
    return out;
}

std::vector<const Element*> Dom::with(const std::string& name, const std::string& attr,
                                      const std::string& value) const {
    return all([&](const Element& e) {
        // attr() gives an empty string for a missing attribute too; has() keeps such elements out
        // when the value sought is empty.
        return (name.empty() || e.name == name) && e.has(attr) && e.attr(attr) == value;
    });
}

std::size_t Dom::count(const std::function<bool(const Element&)>& pred) const {
    return all(pred).size();
}

// Compares addresses, so both elements must come from this Dom; a copy of the ancestor is never
// found. An element is not inside itself.
bool Dom::inside(const Element& e, const Element& ancestor) const {
    for (int p = e.parent; p >= 0; p = elements[p].parent)
        if (&elements[p] == &ancestor) return true;
    return false;
}

const Element* Dom::by_id(const std::string& id) const {
    const auto found = with("", "id", id);
    return found.empty() ? nullptr : found.front();
}

Dom parse_dom(const std::string& html) {
    Reader r{html, 0, {}, {}};
    r.run();
    return std::move(r.dom);
}

// Decodes in one pass and does not look at its own output again: "&amp;lt;" becomes "&lt;", not
// "<".
std::string decode_entities(const std::string& text) {
    static const std::map<std::string, std::string> named = {{"amp", "&"},  {"lt", "<"},
                                                             {"gt", ">"},   {"quot", "\""},
                                                             {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t semi = text[i] == '&' ? text.find(';', i) : std::string::npos;
        // An '&' with no ';' within ten characters is ordinary text. The longest code point still
        // fits: in "&#x10FFFF;" the ';' is nine characters on.
        if (semi == std::string::npos || semi - i > 10) {
            out += text[i++];
            continue;
        }
        const std::string name = text.substr(i + 1, semi - i - 1);
        if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            append_utf8(out, static_cast<uint32_t>(
                                 std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10)));
        } else if (const auto it = named.find(name); it != named.end()) {
            out += it->second;
        } else {
            // An unknown name stays as written, with its '&' and ';'.
            out += text.substr(i, semi - i + 1);
        }
        i = semi + 1;
    }
    return out;
}

}  // namespace staffomat::test
