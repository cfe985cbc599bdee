/*
 * Reads the XML text of a UI package into a UiPackage, or gives one error message with its source.
 * load finds and reads the file and passes the text to parse, which runs a Reader. The Reader
 * checks the encoding, parses the XML, reads each component recursively into nodes and then
 * validates the names that refer to one another. Images, fonts and keyed texts are resolved during
 * reading, so the nodes hold loaded objects and final strings. A ReadError thrown at any depth
 * ends the whole read and is caught in parse.
 */
#include "platform/ui/UiPackageReader.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/resources/XmlDocument.h"
#include "platform/resources/XmlElement.h"
#include "platform/ui/UiPackage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>

namespace engine {

namespace {

using Node = UiPackage::Node;
using Kind = UiElement::Kind;

// Carries a finished message, with source and line, up to parse. It does not derive from
// std::exception, so a handler for that type does not catch it.
struct ReadError {
    std::string message;
};

// The line and the reason of the first byte that is not UTF-8, if any.
bool findBadUtf8(std::string_view text, std::size_t& at)
{
    // Unsigned bytes are needed: as signed chars the values from 0x80 up would be negative and
    // pass the ASCII test below.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Each round checks one whole sequence. On failure `at` is the offset of the sequence's first
    // byte; for good text it is left untouched.
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        std::size_t length = 0;
        std::uint32_t min = 0;
        // UTF-8 itself can encode a zero byte, but a package text may not hold one.
        if (c == 0) {
            at = i;
            return true;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The leading bits give the length of the sequence, and `min` is the smallest code point
        // that needs that length. Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot
        // start a sequence and end in the last branch.
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            min = 0x10000;
        } else {
            at = i;
            return true;
        }
        // A sequence cut off by the end of the text. This has to come before the loop, which reads
        // the following bytes without a bounds check.
        if (i + length > n) {
            at = i;
            return true;
        }
        // Keeps the payload bits of the first byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2,
        // 3 and 4. For the bytes E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC.
        std::uint32_t code = c & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                at = i;
                return true;
            }
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // Refuses overlong forms, values above the Unicode limit and UTF-16 surrogates. C0 AF, for
        // example, decodes to 0x2F, which is below 0x80 and belongs in a single byte.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            at = i;
            return true;
        }
        i += length;
    }
    return false;
}

// tolower is defined only for EOF and values that fit an unsigned char, hence the parameter type
// of the lambda.
std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The encoding named in an XML declaration at the start, or "".
std::string declaredEncoding(std::string_view text)
{
    if (text.substr(0, 5) != "<?xml")
        return {};
    // Without a closing ?> `end` is npos, and the declaration is then taken to be the whole text.
    const std::size_t end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return {};
    // The value lies between the first quote after the word and the next quote of the same kind,
    // so encoding='UTF-8' gives "utf-8".
    std::size_t quote = declaration.find_first_of("\"'", key);
    if (quote == std::string_view::npos)
        return {};
    const std::size_t close = declaration.find(declaration[quote], quote + 1);
    if (close == std::string_view::npos)
        return {};
    return lower(declaration.substr(quote + 1, close - quote - 1));
}

// The one resolver that all reads share, empty until setTextResolver fills it. As a static inside
// a function it is created on first use and does not depend on the initialisation order of other
// files.
UiPackageReader::TextResolver& textResolver()
{
    static UiPackageReader::TextResolver resolver;
    return resolver;
}

// Reads one package. Each text needs a new Reader, because the element count, the package font and
// the font cache build up during run and are not reset.
class Reader {
public:
    Reader(const std::string& resourcePath, const std::string& source) : resourcePath_(resourcePath), source_(source) {}

    std::shared_ptr<UiPackage> run(std::string_view text)
    {
        // Runs before the parser, so that a wrong encoding gets its own message instead of a
        // syntax error.
        checkEncoding(text);
        XmlDocument document;
        // The parser's message loses everything up to its first space, and the source name takes
        // that place. Without a space, npos + 1 wraps to 0 and the message stays whole.
        if (!document.parse(text))
            throw ReadError{source_ + ":" + document.error().substr(document.error().find(' ') + 1)};
        if (document.isEmpty())
            throw ReadError{source_ + ":1: the file holds no <package>"};
        const XmlElement top = document.documentElement();
        if (top.name() != "package")
            fail(top, "the document element must be <package>");
        checkNames(top, {"main", "font"});
        // The font of every text and title that names none.
        if (top.attribute("font"))
            packageFont_ = fontOf(top);
        std::vector<Node> components;
        for (const XmlElement& child : top.children()) {
            if (child.name() != "component")
                fail(child, "a package holds only <component> definitions");
            Node node = readNode(child, 1);
            if (node.name.empty())
                fail(child, "a top-level <component> needs a name");
            for (const Node& other : components) {
                if (other.name == node.name)
                    fail(child, "a second component named '" + node.name + "'");
            }
            // Each component is checked on its own, starting with no ancestors, so a button can
            // refer only to controllers and transitions of its own definition.
            std::vector<const Node*> ancestors;
            validate(node, ancestors);
            components.push_back(std::move(node));
        }
        if (components.empty())
            fail(top, "the package holds no <component>");
        // An absent or empty name passes, and the UiPackage constructor then takes the first
        // component.
        std::string main(top.attribute("main").value_or(""));
        if (!main.empty() &&
            std::none_of(components.begin(), components.end(), [&](const Node& n) { return n.name == main; }))
            fail(top, "main component '" + main + "' is not defined");
        return std::make_shared<UiPackage>(resourcePath_, source_, std::move(components), std::move(main));
    }

private:
    // `text` is a view passed by value, so dropping the byte order mark below does not change what
    // the parser receives.
    void checkEncoding(std::string_view text)
    {
        if (text.size() >= 2 &&
            ((static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) ||
             (static_cast<unsigned char>(text[0]) == 0xFE && static_cast<unsigned char>(text[1]) == 0xFF)))
            throw ReadError{source_ + ":1: the file is UTF-16; UI packages are UTF-8"};
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        const std::string encoding = declaredEncoding(text);
        if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8")
            throw ReadError{source_ + ":1: the file declares encoding '" + encoding + "'; UI packages are UTF-8"};
        std::size_t at = 0;
        if (findBadUtf8(text, at)) {
            const int line =
                1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
            throw ReadError{source_ + ":" + std::to_string(line) +
                            ": a byte that is not UTF-8 text; UI packages are UTF-8"};
        }
    }

    std::string label(const XmlElement& e) const
    {
        std::string out = "<" + std::string(e.name());
        if (auto name = e.attribute("name"))
            out += " name=\"" + std::string(*name) + "\"";
        return out + ">";
    }

    // Ends the whole read with a message of the form source:12: <button name="ok">: problem. As it
    // is [[noreturn]], the value readers can end with a call to it and need no return after that.
    [[noreturn]] void fail(const XmlElement& e, const std::string& problem) const
    {
        throw ReadError{source_ + ":" + std::to_string(e.line()) + ": " + label(e) + ": " + problem};
    }

    // --- values -----------------------------------------------------------

    std::vector<float> numbers(const XmlElement& e, std::string_view attribute, std::string_view text) const
    {
        std::vector<float> out;
        // strtof needs a terminated string, which a view does not promise. The copy also lets
        // commas become spaces, so "1,2" and "1 2" read alike, while messages still quote the text
        // as written.
        std::string buffer(text);
        for (char& c : buffer) {
            if (c == ',')
                c = ' ';
        }
        const char* p = buffer.c_str();
        while (true) {
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
                ++p;
            if (!*p)
                break;
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            // Refuses text that is no number, infinities and NaN, and numbers with something stuck
            // to them, such as 12px. Blank text gets past this and gives an empty list, which the
            // callers refuse by its count.
            if (end == p || !std::isfinite(v) || (*end && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r'))
                fail(e, std::string(attribute) + ": '" + std::string(text) + "' is not a list of numbers");
            out.push_back(v);
            p = end;
        }
        return out;
    }

    // An absent attribute gives nullopt, one that is present but empty gives an empty view. The
    // number, colour and boolean readers pass the first on as "not set" and refuse the second.
    std::optional<std::string_view> get(const XmlElement& e, std::string_view attribute) const
    {
        return e.attribute(attribute);
    }

    std::optional<float> number(const XmlElement& e, std::string_view attribute) const
    {
        const auto text = get(e, attribute);
        if (!text)
            return std::nullopt;
        const auto v = numbers(e, attribute, *text);
        if (v.size() != 1)
            fail(e, std::string(attribute) + ": '" + std::string(*text) + "' is not one number");
        return v[0];
    }

    // One number fills both parts for each attribute read this way, not only for scale: a position
    // of "10" is (10, 10).
    std::optional<glm::vec2> vec2(const XmlElement& e, std::string_view attribute) const
    {
        const auto text = get(e, attribute);
        if (!text)
            return std::nullopt;
        const auto v = numbers(e, attribute, *text);
        if (v.size() == 1)
            return glm::vec2(v[0]); // "1.2" scales both ways
        if (v.size() != 2)
            fail(e, std::string(attribute) + ": '" + std::string(*text) + "' is not two numbers");
        return glm::vec2(v[0], v[1]);
    }

    std::optional<glm::vec4> vec4(const XmlElement& e, std::string_view attribute) const
    {
        const auto text = get(e, attribute);
        if (!text)
            return std::nullopt;
        const auto v = numbers(e, attribute, *text);
        if (v.size() != 4)
            fail(e, std::string(attribute) + ": '" + std::string(*text) + "' is not four numbers");
        return glm::vec4(v[0], v[1], v[2], v[3]);
    }

    // Takes # with 6 or 8 hex digits, or 3 or 4 plain numbers. Alpha is 1 when it is left out.
    std::optional<glm::vec4> colour(const XmlElement& e, std::string_view attribute) const
    {
        const auto text = get(e, attribute);
        if (!text)
            return std::nullopt;
        const std::string_view t = *text;
        if (!t.empty() && t[0] == '#') {
            const std::string_view hex = t.substr(1);
            // Checking the digits first keeps stoi from throwing an exception that parse does not
            // catch, and the allowed lengths make the digits come out in pairs.
            const bool digits = std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); });
            if (!digits || (hex.size() != 6 && hex.size() != 8))
                fail(e, std::string(attribute) + ": '" + std::string(t) + "' is not a colour (#rrggbb or #rrggbbaa)");
            glm::vec4 c(1.0f);
            // Each pair of digits becomes one channel: #ff8000 gives 255, 128 and 0, so about 1,
            // 0.5 and 0. With six digits the loop stops after three channels and alpha stays 1.
            for (std::size_t i = 0; i < hex.size() / 2; ++i)
                c[static_cast<int>(i)] =
                    static_cast<float>(std::stoi(std::string(hex.substr(i * 2, 2)), nullptr, 16)) / 255.0f;
            return c;
        }
        const auto v = numbers(e, attribute, t);
        if (v.size() != 3 && v.size() != 4)
            fail(e,
                 std::string(attribute) + ": '" + std::string(t) + "' is not a colour (#rrggbb or r g b [a] in 0..1)");
        return glm::vec4(v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f);
    }

    std::optional<bool> boolean(const XmlElement& e, std::string_view attribute) const
    {
        const auto text = get(e, attribute);
        if (!text)
            return std::nullopt;
        if (*text == "true")
            return true;
        if (*text == "false")
            return false;
        fail(e, std::string(attribute) + ": '" + std::string(*text) + "' is not true or false");
    }

    // Matching is exact, including case. The names passed over are gathered on the way, so when
    // nothing matches the list for the message is complete.
    template <class E>
    std::optional<E> choice(const XmlElement& e, std::string_view attribute,
                            std::initializer_list<std::pair<std::string_view, E>> options) const
    {
        const auto text = get(e, attribute);
        if (!text)
            return std::nullopt;
        std::string names;
        for (const auto& [name, value] : options) {
            if (*text == name)
                return value;
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        fail(e, std::string(attribute) + ": '" + std::string(*text) + "' is not one of " + names);
    }

    // An absent and an empty attribute both give "", which callers take as no path; other values
    // must pass Resources::isSafePath.
    std::string resourcePathOf(const XmlElement& e, std::string_view attribute) const
    {
        const std::string path(get(e, attribute).value_or(""));
        if (!path.empty() && !Resources::isSafePath(path))
            fail(e, std::string(attribute) + ": '" + path + "' leaves the resource root");
        return path;
    }

    // Locates the file first to have a precise reason for the message, then loads it. The node
    // keeps the texture, and the builder hands that same object to the elements it makes.
    std::shared_ptr<Texture> image(const XmlElement& e, const std::string& path) const
    {
        std::string refusal;
        const auto file = Resources::locate(path, Texture::fileExtensions(), &refusal);
        if (!file)
            fail(e, refusal.empty() ? "no image '" + path + "' (a .png under the resource roots)" : refusal);
        auto texture = Resources::load<Texture>(path);
        if (!texture)
            fail(e, "cannot read the image '" + path + "'");
        return texture;
    }

    // The font an element's `font` names: the display face, or a font file
    // of the resources.
    std::shared_ptr<Font> fontOf(const XmlElement& e) const
    {
        // The two reserved names are compared before the value is taken as a path. An absent
        // attribute equals neither and ends as nullptr, as does an empty one.
        const auto named = get(e, "font");
        if (named == std::string_view(UiPackageReader::displayFont))
            return Font::displayFont();
        if (named == std::string_view(UiPackageReader::defaultFont))
            return Font::defaultFont();
        const std::string path = resourcePathOf(e, "font");
        return path.empty() ? nullptr : font(e, path);
    }

    // The text table's text of `key`; else `fallback` (the key when that
    // is empty), with a warning.
    std::string textOf(const XmlElement& e, std::string_view key, const std::string& fallback) const
    {
        if (key.empty())
            fail(e, "textKey: an empty key");
        const std::string name(key);
        // An unset resolver tests false; calling it would throw std::bad_function_call. The lookup
        // happens once, during reading, so a package keeps the strings it got from the resolver
        // set at that time.
        if (textResolver()) {
            if (std::optional<std::string> text = textResolver()(name))
                return *std::move(text);
        }
        // With text "Play" and an unknown key menu.play the element shows "Play"; without a text
        // it shows menu.play.
        const std::string shown = fallback.empty() ? name : fallback;
        Log::warning(source_ + ":" + std::to_string(e.line()) + ": <" + std::string(e.name()) +
                     ">: the text tables have no key '" + name + "'; showing '" + shown + "'");
        return shown;
    }

    std::shared_ptr<Font> font(const XmlElement& e, const std::string& path) const
    {
        std::string refusal;
        const auto file = Resources::locate(path, {".ttf", ".otf", ".ttc"}, &refusal);
        if (!file)
            fail(e,
                 refusal.empty() ? "no font '" + path + "' (a .ttf, .otf or .ttc under the resource roots)" : refusal);
        // Keyed by the file that was found, so elements that lead to the same file share one Font.
        // operator[] first adds an empty entry; if the load fails, the entry does not matter, as
        // fail ends the read.
        auto& cache = fonts_[file->string()];
        if (!cache) {
            std::string error;
            cache = Font::load(*file, error);
            if (!cache)
                fail(e, "cannot read the font '" + path + "': " + error);
        }
        return cache;
    }

    // --- elements ---------------------------------------------------------

    static bool kindOf(std::string_view tag, Kind& kind, bool& isUse)
    {
        static const std::pair<std::string_view, Kind> kinds[] = {
            {"component", Kind::Component}, {"image", Kind::Image},   {"loader", Kind::Loader},
            {"text", Kind::TextField},      {"button", Kind::Button}, {"slider", Kind::Slider},
            {"group", Kind::Group},
        };
        // A <use> has no kind of its own: it passes as a component, and only isUse tells the two
        // apart. Code that tests for Kind::Component has to keep that in mind.
        isUse = tag == "use";
        if (isUse) {
            kind = Kind::Component;
            return true;
        }
        for (const auto& [name, k] : kinds) {
            if (tag == name) {
                kind = k;
                return true;
            }
        }
        return false;
    }

    // Reads an element's attributes first and then its children, recursively. Targets and button
    // references are not checked here, since what they name may stand later in the document;
    // validate does that on the finished tree.
    Node readNode(const XmlElement& e, int depth)
    {
        // Bounds the recursion. The top-level component is level 1, and each level of children
        // adds one.
        if (depth > UiPackageReader::maxDepth)
            fail(e, "elements nest deeper than " + std::to_string(UiPackageReader::maxDepth) + " levels");
        if (++elements_ > UiPackageReader::maxElements)
            fail(e, "the package has more than " + std::to_string(UiPackageReader::maxElements) + " elements");
        Node node;
        if (!kindOf(e.name(), node.kind, node.isUse))
            fail(e, "unknown component kind '" + std::string(e.name()) +
                        "' (component, image, loader, text, button, slider, group, use)");
        node.line = e.line();
        node.name = std::string(get(e, "name").value_or(""));
        // Target paths are split at '/', so an element with such a name could not be reached.
        if (node.name.find('/') != std::string::npos)
            fail(e, "a name may not contain '/'");
        node.position = vec2(e, "position");
        node.size = vec2(e, "size");
        node.pivot = vec2(e, "pivot");
        node.scale = vec2(e, "scale");
        node.rotation = number(e, "rotation");
        node.alpha = number(e, "alpha");
        node.visible = boolean(e, "visible");
        node.touchable = boolean(e, "touchable");
        if (node.size && (node.size->x < 0.0f || node.size->y < 0.0f))
            fail(e, "size may not be negative");

        // The placement keeps only the shared values read above; look and children come from the
        // placed component. That component is not looked up here, and a missing one shows as a
        // warning when the tree is built.
        if (node.isUse) {
            node.usePackage = resourcePathOf(e, "package");
            node.useComponent = std::string(get(e, "component").value_or(""));
            if (node.useComponent.empty())
                fail(e, "a <use> needs the component it places");
            if (!e.children().empty())
                fail(e, "a <use> holds nothing; change the component it places instead");
            return node;
        }

        // A button takes the same look attributes as an image, because the builder passes both to
        // applyLook.
        if (node.kind == Kind::Image || node.kind == Kind::Loader || node.kind == Kind::Button) {
            node.sprite = resourcePathOf(e, "sprite");
            if (!node.sprite.empty())
                node.texture = image(e, node.sprite);
            node.color = colour(e, "color");
            if (auto border = vec4(e, "border"))
                node.border = *border;
            node.radius = number(e, "radius").value_or(0.0f);
        }
        if (node.kind == Kind::TextField || node.kind == Kind::Button) {
            node.text = std::string(get(e, node.kind == Kind::Button ? "title" : "text").value_or(""));
            // Only an absent attribute falls back to the package font. An empty one goes through
            // fontOf and leaves the node without a font.
            node.font = get(e, "font") ? fontOf(e) : packageFont_;
            // The key wins over the plain text, which has to be read first because it serves as
            // the fallback.
            if (const auto key = get(e, "textKey"))
                node.text = textOf(e, *key, node.text);
            // Buttons and text fields store their text in the same node fields under different
            // attribute names, with a default size of 28 for a title and 24 for a text.
            node.fontSize = number(e, node.kind == Kind::Button ? "titleSize" : "fontSize")
                                .value_or(node.kind == Kind::Button ? 28.0f : 24.0f);
            if (node.fontSize <= 0.0f)
                fail(e, "the text size must be above 0");
        }
        if (node.kind == Kind::TextField) {
            node.color = colour(e, "color");
            node.align =
                choice<TextAlign>(
                    e, "align", {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}})
                    .value_or(TextAlign::Left);
            node.verticalAlign =
                choice<VerticalAlign>(
                    e, "verticalAlign",
                    {{"top", VerticalAlign::Top}, {"middle", VerticalAlign::Middle}, {"bottom", VerticalAlign::Bottom}})
                    .value_or(VerticalAlign::Top);
            node.autoSize = choice<UiTextField::AutoSize>(e, "autoSize",
                                                          {{"none", UiTextField::AutoSize::None},
                                                           {"both", UiTextField::AutoSize::Both},
                                                           {"height", UiTextField::AutoSize::Height}})
                                .value_or(UiTextField::AutoSize::None);
            node.wrap = boolean(e, "wrap").value_or(false);
        }
        if (node.kind == Kind::Button) {
            node.titleColor = colour(e, "titleColor");
            node.pressedColor = colour(e, "pressedColor");
            node.enabled = boolean(e, "enabled").value_or(true);
            if (const auto page = get(e, "page")) {
                // Splits at the first colon: "tabs:shop" selects page shop of controller tabs.
                // Here both parts only have to be there; validate checks that they exist.
                const std::size_t colon = page->find(':');
                if (colon == std::string_view::npos || colon == 0 || colon + 1 == page->size())
                    fail(e, "page: '" + std::string(*page) + "' is not controller:page");
                node.clickController = std::string(page->substr(0, colon));
                node.clickPage = std::string(page->substr(colon + 1));
            }
            node.clickTransition = std::string(get(e, "play").value_or(""));
        }
        if (node.kind == Kind::Slider) {
            node.min = number(e, "min").value_or(0.0f);
            node.max = number(e, "max").value_or(100.0f);
            if (node.max < node.min)
                fail(e, "max is below min");
            // Without a value the slider starts at min, so a range such as 10 to 20 does not fail
            // on a default outside it.
            node.value = number(e, "value").value_or(node.min);
            if (node.value < node.min || node.value > node.max)
                fail(e, "value lies outside min ... max");
            node.barColor = colour(e, "color");
            node.fillColor = colour(e, "fillColor");
            node.gripColor = colour(e, "gripColor");
        }
        // Checked before the children are read, so a misspelt attribute is reported ahead of
        // mistakes deeper inside.
        checkKnownAttributes(e, node);

        for (const XmlElement& child : e.children()) {
            // Controllers and transitions go into lists of their own, so they may stand anywhere
            // among the child elements without becoming part of the element tree.
            if (child.name() == "controller" || child.name() == "transition") {
                if (node.kind != Kind::Component)
                    fail(child, "only a <component> holds controllers and transitions");
                if (++elements_ > UiPackageReader::maxElements)
                    fail(child,
                         "the package has more than " + std::to_string(UiPackageReader::maxElements) + " elements");
                if (child.name() == "controller")
                    node.controllers.push_back(readController(child));
                else
                    node.transitions.push_back(readTransition(child));
                continue;
            }
            // Buttons, groups and components get past this test and may hold elements.
            if (node.kind == Kind::Image || node.kind == Kind::Loader || node.kind == Kind::TextField ||
                node.kind == Kind::Slider)
                fail(child, "the <" + std::string(e.name()) + "> around it holds no elements");
            node.children.push_back(readNode(child, depth + 1));
        }
        return node;
    }

    // These lists have to match what readNode reads for each kind. An attribute that is added
    // there but not here makes the read fail for files that use it.
    void checkKnownAttributes(const XmlElement& e, const Node& node) const
    {
        static const std::vector<std::string_view> common = {"name",     "position", "size",    "pivot",    "scale",
                                                             "rotation", "alpha",    "visible", "touchable"};
        std::vector<std::string_view> known = common;
        auto add = [&](std::initializer_list<std::string_view> more) { known.insert(known.end(), more); };
        switch (node.kind) {
        case Kind::Image:
        case Kind::Loader: add({"sprite", "color", "border", "radius"}); break;
        case Kind::TextField:
            add({"text", "textKey", "font", "fontSize", "color", "align", "verticalAlign", "autoSize", "wrap"});
            break;
        case Kind::Button:
            add({"sprite", "color", "border", "radius", "title", "textKey", "font", "titleSize", "titleColor",
                 "pressedColor", "enabled", "page", "play"});
            break;
        case Kind::Slider: add({"min", "max", "value", "color", "fillColor", "gripColor"}); break;
        case Kind::Component:
        case Kind::Group: break;
        }
        checkNames(e, known);
    }

    // A misspelt attribute ("positon") would otherwise be ignored silently.
    void checkNames(const XmlElement& e, const std::vector<std::string_view>& known) const
    {
        for (const std::string_view name : e.attributeNames()) {
            if (std::find(known.begin(), known.end(), name) == known.end())
                fail(e, "no attribute '" + std::string(name) + "' here");
        }
    }

    // What the <set> does not mention stays unset in the look. A missing target is stored as "",
    // which means the component that holds the controller.
    UiPackage::SettingDef readSetting(const XmlElement& e) const
    {
        checkNames(e, {"target", "visible", "position", "alpha", "scale", "rotation", "color", "text", "textKey"});
        UiPackage::SettingDef s;
        s.target = std::string(get(e, "target").value_or(""));
        s.look.visible = boolean(e, "visible");
        s.look.position = vec2(e, "position");
        s.look.alpha = number(e, "alpha");
        s.look.scale = vec2(e, "scale");
        s.look.rotation = number(e, "rotation");
        s.look.colour = colour(e, "color");
        if (auto text = get(e, "text"))
            s.look.text = std::string(*text);
        // Comes after the plain text, which is passed on as the fallback and then replaced.
        if (auto key = get(e, "textKey"))
            s.look.text = textOf(e, *key, s.look.text.value_or(""));
        return s;
    }

    // Each <page> adds one entry to `pages` and one to `settings`, even when it holds no <set>, so
    // one index serves both lists. The builder relies on that when it hands settings to the
    // controller.
    UiPackage::ControllerDef readController(const XmlElement& e)
    {
        checkNames(e, {"name", "selected"});
        UiPackage::ControllerDef def;
        def.name = std::string(get(e, "name").value_or(""));
        def.line = e.line();
        if (def.name.empty())
            fail(e, "a <controller> needs a name");
        for (const XmlElement& page : e.children()) {
            if (page.name() != "page")
                fail(page, "a <controller> holds only <page> elements");
            checkNames(page, {"name"});
            const std::string name(get(page, "name").value_or(""));
            if (name.empty())
                fail(page, "a <page> needs a name");
            if (std::find(def.pages.begin(), def.pages.end(), name) != def.pages.end())
                fail(page, "a second page named '" + name + "'");
            def.pages.push_back(name);
            std::vector<UiPackage::SettingDef> settings;
            for (const XmlElement& set : page.children()) {
                if (++elements_ > UiPackageReader::maxElements)
                    fail(set,
                         "the package has more than " + std::to_string(UiPackageReader::maxElements) + " elements");
                if (set.name() != "set")
                    fail(set, "a <page> holds only <set> elements");
                settings.push_back(readSetting(set));
            }
            def.settings.push_back(std::move(settings));
        }
        if (def.pages.empty())
            fail(e, "a <controller> needs at least one <page>");
        // front() needs the check for an empty list above. The definition keeps the index and not
        // the name: with pages a, b and c, selecting b stores 1.
        const std::string selected(get(e, "selected").value_or(def.pages.front()));
        const auto at = std::find(def.pages.begin(), def.pages.end(), selected);
        if (at == def.pages.end())
            fail(e, "selected: there is no page '" + selected + "'");
        def.selected = static_cast<int>(at - def.pages.begin());
        return def;
    }

    // Splits each <key> into one KeyDef per property it sets, which share target, time and easing.
    // Labels go to a list of their own, wherever they stand among the keys.
    UiPackage::TransitionDef readTransition(const XmlElement& e)
    {
        checkNames(e, {"name", "time", "loop"});
        UiPackage::TransitionDef def;
        def.name = std::string(get(e, "name").value_or(""));
        def.line = e.line();
        if (def.name.empty())
            fail(e, "a <transition> needs a name");
        def.unscaled = choice<bool>(e, "time", {{"game", false}, {"unscaled", true}}).value_or(false);
        def.loop = boolean(e, "loop").value_or(false);
        for (const XmlElement& item : e.children()) {
            if (++elements_ > UiPackageReader::maxElements)
                fail(item, "the package has more than " + std::to_string(UiPackageReader::maxElements) + " elements");
            if (item.name() == "label") {
                checkNames(item, {"name", "at"});
                UiTransition::Label label;
                label.name = std::string(get(item, "name").value_or(""));
                if (label.name.empty())
                    fail(item, "a <label> needs a name");
                label.time = time(item);
                def.labels.push_back(std::move(label));
                continue;
            }
            if (item.name() != "key")
                fail(item, "a <transition> holds only <key> and <label> elements");
            checkNames(item, {"target", "at", "ease", "position", "scale", "rotation", "alpha", "visible"});
            UiTransition::Key key;
            // Time and easing have to be in `key` before `push` is called, since each call copies
            // them from there.
            key.time = time(item);
            if (const auto ease = get(item, "ease")) {
                if (!Easing::parse(*ease, key.ease))
                    fail(item, "ease: unknown easing '" + std::string(*ease) + "'");
            }
            const std::string target(get(item, "target").value_or(""));
            bool any = false;
            // Each property travels as a vec2: a single number fills both halves, and visible
            // becomes 1 or 0. A key with rotation 90 and alpha 0 thus adds two entries, (90, 90)
            // and then (0, 0).
            auto push = [&](UiTransition::Property property, glm::vec2 value) {
                UiPackage::KeyDef k{target, property, key};
                k.key.value = value;
                def.keys.push_back(k);
                any = true;
            };
            if (auto v = vec2(item, "position"))
                push(UiTransition::Property::Position, *v);
            if (auto v = vec2(item, "scale"))
                push(UiTransition::Property::Scale, *v);
            if (auto v = number(item, "rotation"))
                push(UiTransition::Property::Rotation, glm::vec2(*v));
            if (auto v = number(item, "alpha"))
                push(UiTransition::Property::Alpha, glm::vec2(*v));
            if (auto v = boolean(item, "visible"))
                push(UiTransition::Property::Visible, glm::vec2(*v ? 1.0f : 0.0f));
            if (!any)
                fail(item, "a <key> sets nothing (position, scale, rotation, alpha or visible)");
        }
        return def;
    }

    // Both limits are allowed. NaN would slip through these comparisons, but `numbers` has already
    // refused it.
    float time(const XmlElement& e) const
    {
        const auto at = number(e, "at");
        if (!at)
            fail(e, "needs a time 'at' in seconds");
        if (*at < 0.0f || *at > 3600.0f)
            fail(e, "at: a time from 0 to 3600 seconds");
        return *at;
    }

    // --- checks across a component -------------------------------------------

    static std::string nameOf(const Node& n) { return n.isUse && n.name.empty() ? n.useComponent : n.name; }

    // Walks the definition one name at a time: for "panel/title" it looks for panel among the
    // children of `from` and then for title among panel's children. An empty path gives `from`
    // itself, and among siblings of one name the first wins. A <use> has no child nodes here, so a
    // path can name a placed component but not reach inside it.
    static const Node* findDef(const Node& from, std::string_view path)
    {
        const Node* at = &from;
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            const std::string_view part = path.substr(0, slash);
            const Node* next = nullptr;
            for (const Node& c : at->children) {
                if (nameOf(c) == part) {
                    next = &c;
                    break;
                }
            }
            if (!next)
                return nullptr;
            at = next;
            // After the last part the path becomes empty, which ends the loop.
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        return at;
    }

    // Counterpart of fail for finished nodes, which keep their line number but not their XML
    // element.
    [[noreturn]] void failAt(int line, const std::string& element, const std::string& problem) const
    {
        throw ReadError{source_ + ":" + std::to_string(line) + ": " + element + ": " + problem};
    }

    // Checks what only the whole component shows: targets of pages and keys,
    // names of controllers and transitions, what buttons select and play.
    void validate(const Node& node, std::vector<const Node*>& ancestors)
    {
        // Each controller is compared only with those before it, so the message carries the line
        // of the repeated one.
        for (std::size_t i = 0; i < node.controllers.size(); ++i) {
            const auto& c = node.controllers[i];
            for (std::size_t j = 0; j < i; ++j) {
                if (node.controllers[j].name == c.name)
                    failAt(c.line, "<controller name=\"" + c.name + "\">", "a second controller of that name");
            }
            for (const auto& page : c.settings) {
                for (const auto& s : page) {
                    if (!findDef(node, s.target))
                        failAt(c.line, "<controller name=\"" + c.name + "\">",
                               "a <set> names '" + s.target + "', which is not in this component");
                }
            }
        }
        for (std::size_t i = 0; i < node.transitions.size(); ++i) {
            const auto& t = node.transitions[i];
            for (std::size_t j = 0; j < i; ++j) {
                if (node.transitions[j].name == t.name)
                    failAt(t.line, "<transition name=\"" + t.name + "\">", "a second transition of that name");
            }
            for (const auto& k : t.keys) {
                if (!findDef(node, k.target))
                    failAt(t.line, "<transition name=\"" + t.name + "\">",
                           "a <key> names '" + k.target + "', which is not in this component");
            }
        }
        // At this point `ancestors` holds the nodes around the button, outermost first, and not
        // yet the button itself.
        if (node.kind == Kind::Button && (!node.clickController.empty() || !node.clickTransition.empty())) {
            const std::string element = "<button name=\"" + node.name + "\">";
            if (!node.clickController.empty()) {
                const UiPackage::ControllerDef* found = nullptr;
                // Searches from the innermost node outwards, in the same order as wireClicks. The
                // page must exist in the controller that the click will reach, not in one of the
                // same name farther out.
                for (auto it = ancestors.rbegin(); it != ancestors.rend() && !found; ++it) {
                    for (const auto& c : (*it)->controllers) {
                        if (c.name == node.clickController)
                            found = &c;
                    }
                }
                if (!found)
                    failAt(node.line, element, "page: no controller '" + node.clickController + "' around the button");
                if (std::find(found->pages.begin(), found->pages.end(), node.clickPage) == found->pages.end())
                    failAt(node.line, element,
                           "page: controller '" + node.clickController + "' has no page '" + node.clickPage + "'");
            }
            if (!node.clickTransition.empty()) {
                // Only existence counts for a transition, so the order of the search does not
                // matter.
                bool found = false;
                for (const Node* a : ancestors) {
                    for (const auto& t : a->transitions)
                        found = found || t.name == node.clickTransition;
                }
                if (!found)
                    failAt(node.line, element, "play: no transition '" + node.clickTransition + "' around the button");
            }
        }
        // Pushed for the children and popped after them, so that siblings do not see this node as
        // an ancestor. The pointers stay good because the tree is not changed during the walk.
        ancestors.push_back(&node);
        for (const Node& c : node.children)
            validate(c, ancestors);
        ancestors.pop_back();
    }

    // These two refer to the caller's strings, which have to outlive the Reader.
    const std::string& resourcePath_;
    const std::string& source_;
    // Fonts already loaded in this read, by file path. It is mutable because the const value
    // readers fill it.
    mutable std::map<std::string, std::shared_ptr<Font>> fonts_;
    // Stays null when the package names no font. run sets it before the first component is read,
    // since readNode copies it into the nodes.
    std::shared_ptr<Font> packageFont_;
    // One count for the whole package of elements, controllers, transitions, settings, keys and
    // labels, raised before each is read so that a huge document stops at maxElements.
    std::size_t elements_ = 0;
};

} // namespace

// Turns a ReadError into a null result and its message. `error` is written only on failure, and
// exceptions of other types pass through to the caller.
std::shared_ptr<UiPackage> UiPackageReader::parse(std::string_view text, const std::string& resourcePath,
                                                  const std::string& sourceName, std::string& error)
{
    try {
        Reader reader(resourcePath, sourceName);
        return reader.run(text);
    } catch (const ReadError& failure) {
        error = failure.message;
        return nullptr;
    }
}

// Takes effect for packages read from now on; texts already resolved stay as they are. With an
// empty resolver each key falls back to the element's plain text or to the key itself.
void UiPackageReader::setTextResolver(TextResolver resolver)
{
    textResolver() = std::move(resolver);
}

// The resource path becomes the package's own path, against which a <use> is compared when the
// tree is built, while the path of the file found serves in messages. Each early return fills
// `error` first.
std::shared_ptr<UiPackage> UiPackageReader::load(std::string_view resourcePath, std::string& error)
{
    const std::string path(resourcePath);
    if (!Resources::isSafePath(path)) {
        error = "UI package '" + path + "': the path leaves the resource root";
        return nullptr;
    }
    std::string refusal;
    const auto file = Resources::locate(path, {extension}, &refusal);
    if (!file) {
        error = refusal.empty() ? "UI package '" + path + "': no file " + path + extension + " under the resource roots"
                                : refusal;
        return nullptr;
    }
    std::string text;
    std::string problem;
    const auto status = AtomicFile::read(*file, text, problem, maxBytes);
    if (status != AtomicFile::ReadStatus::Read) {
        // A failure for which the read gives no reason is reported as a missing file.
        error = file->string() + ": cannot be read (" + (problem.empty() ? "missing" : problem) + ")";
        return nullptr;
    }
    return parse(text, path, file->string(), error);
}

} // namespace engine
