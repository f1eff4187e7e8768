// Turns the run-time text table into C++ data, refusing the build on a malformed row: a wrong
// field count or number, a bad escape, an empty side, or placeholders that differ between the
// two sides (a translation would then lose or invent an argument).
#include "vokari/runtime_text/runtime_text.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vokari::runtime_text::parse_text_pattern;

// Decodes the three escapes the table knows, \n, \t and \\, into `out`. Any other letter after a
// backslash, or a backslash that ends the text, gives false, and `out` then holds only what came
// before it.
bool unescape(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i == in.size()) return false;
        switch (in[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            default: return false;
        }
    }
    return true;
}

// The distinct indexes a pattern uses, whatever their order and repeats: "{} of {}" and "{1}, {0},
// {1}" both give the set 0, 1, so a translation may reorder or repeat its arguments.
std::set<std::uint64_t> placeholders(const std::string& pattern) {
    std::set<std::uint64_t> out;
    for (const auto& segment : parse_text_pattern(pattern)) {
        if (const auto* index = std::get_if<std::uint64_t>(&segment)) out.insert(*index);
    }
    return out;
}

// Writes `text` as a string_view expression with its size in bytes, counted before escaping: an
// "a" and a line feed become "a\012" with size 2.
std::string literal(const std::string& text) {
    std::string out = "std::string_view{\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            // Three octal digits are the most such an escape can hold, so a digit that follows in
            // the text is not read as part of it.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    out += "\", " + std::to_string(text.size()) + "}";
    return out;
}

// Empty fields are kept, also after a last tab: n tabs give n + 1 fields, so a row with nothing in
// a column still has its four and is refused later as an empty side.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: runtime_text_gen TABLE.tsv OUT.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::ostringstream rows;
    std::string line;
    std::size_t line_no = 0;
    std::size_t count = 0;
    int errors = 0;
    // Reports and counts without stopping, so one run can name several bad rows.
    auto fail = [&](const std::string& why) {
        std::cerr << argv[1] << ":" << line_no << ": " << why << "\n";
        ++errors;
    };
    while (std::getline(in, line)) {
        ++line_no;
        if (line.empty() || line[0] == '#') continue;
        auto fields = split_tabs(line);
        if (fields.size() != 4) {
            fail("expected 4 tab-separated fields");
            continue;
        }
        // `count` holds the four-field rows read so far; blank lines and # lines take no number.
        if (fields[0] != std::to_string(count + 1)) fail("row number must be " + std::to_string(count + 1));
        if (fields[1] != "yes" && fields[1] != "no") fail("arguments flag must be yes or no");
        std::string zh, en;
        if (!unescape(fields[2], zh) || !unescape(fields[3], en)) {
            fail("bad escape");
        } else if (zh.empty() || en.empty()) {
            fail("empty side");
        }
        if (placeholders(zh) != placeholders(en)) fail("placeholders differ between the two sides");
        rows << "    {" << literal(zh) << ", " << literal(en) << ", " << (fields[1] == "yes" ? "true" : "false")
             << "},\n";
        ++count;
    }
    if (count == 0) fail("no rows");
    // The output is opened only after this check, so a refused table leaves an earlier output file
    // as it was.
    if (errors != 0) return 1;

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    // The extern declarations come first because a const at namespace scope is otherwise private
    // to its own source file, and translate.cpp could not link to the rows.
    out << "// Generated from the run-time text table; edit the table, not this file.\n"
           "#include \"vokari/runtime_text/runtime_text.hpp\"\n\n"
           "namespace vokari::runtime_text::detail {\n"
           "extern const RuntimeTextRow kRows[];\n"
           "extern const std::size_t kRowCount;\n"
           "const RuntimeTextRow kRows[] = {\n"
        << rows.str()
        << "};\n"
           "const std::size_t kRowCount = "
        << count << ";\n}  // namespace vokari::runtime_text::detail\n";
    // Closing flushes what is still buffered, so the test below also sees a write that fails only
    // now.
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
