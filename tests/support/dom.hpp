#pragma once
// A small reader of serialised HTML, enough to check pages that Chromium
// dumped (--dump-dom) or that we wrote: elements with their attributes and
// text content, entities decoded. Not a general HTML parser: it knows the
// void elements and the raw-text elements script and style, nothing of
// implied end tags.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace staffomat::test {

struct Element {
    std::string name;                          // lower case
    std::map<std::string, std::string> attrs;  // names lower case, values decoded
    std::string text;                          // text content, descendants included
    int parent = -1;                           // index in Dom::elements

    std::string attr(const std::string& name) const;
    bool has(const std::string& name) const { return attrs.count(name) > 0; }
    // Whether the class attribute holds the class.
    bool has_class(const std::string& cls) const;
};

struct Dom {
    std::vector<Element> elements;  // in document order

    // Elements for which pred is true.
    std::vector<const Element*> all(const std::function<bool(const Element&)>& pred) const;
    // Elements of a name (any name when empty) with an attribute of that value.
    std::vector<const Element*> with(const std::string& name, const std::string& attr,
                                     const std::string& value) const;
    std::size_t count(const std::function<bool(const Element&)>& pred) const;
    // Whether e lies inside ancestor.
    bool inside(const Element& e, const Element& ancestor) const;
    const Element* by_id(const std::string& id) const;
};

Dom parse_dom(const std::string& html);

// Text with the HTML entities that serialisers write (&amp; &lt; &gt; &quot;
// &#39; &nbsp; and numeric ones) decoded.
std::string decode_entities(const std::string& text);

}  // namespace staffomat::test
