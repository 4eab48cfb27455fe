// Turns one bank's YAML source folder into a C++ module of literal tables.
//
//   bank_generator <bank folder> <output .h> <output .cpp>
//
// The folder holds "header.yaml" (module, header texts, load policy,
// categories) and any number of further *.yaml files, each a list of
// questions. Malformed input stops the build with "file:line: message".

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct input_error {
    std::string where;
    std::string message;
};

[[noreturn]] void fail(const std::string& file, const YAML::Node& node, const std::string& message)
{
    const YAML::Mark mark = node.Mark();
    const int line = mark.line >= 0 ? mark.line + 1 : 0;
    throw input_error{file + ":" + std::to_string(line), message};
}

void check_fields(const std::string& file, const YAML::Node& map, const std::set<std::string>& allowed,
                  const std::string& what)
{
    if (!map.IsMap())
        fail(file, map, what + " must be a mapping");
    for (const auto& item : map) {
        const std::string key = item.first.as<std::string>();
        if (!allowed.count(key))
            fail(file, item.first, "unknown field '" + key + "' in " + what);
    }
}

std::string scalar(const std::string& file, const YAML::Node& node, const std::string& what)
{
    if (!node.IsScalar())
        fail(file, node, what + " must be a text");
    return node.as<std::string>();
}

long integer(const std::string& file, const YAML::Node& node, const std::string& what)
{
    const std::string text = scalar(file, node, what);
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used);
        if (used != text.size())
            throw std::invalid_argument(text);
        return value;
    } catch (const std::exception&) {
        fail(file, node, what + " must be a whole number, not '" + text + "'");
    }
}

bool flag(const std::string& file, const YAML::Node& node, const std::string& what)
{
    const std::string text = scalar(file, node, what);
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    fail(file, node, what + " must be true or false");
}

// UTF-8 to a u"" literal body. Printable ASCII stands as itself; line
// breaks, tabs and quotes are escaped; other code points as \u or \U, and
// control characters as three-digit octal escapes. Input that is no UTF-8
// (a stray byte, a cut sequence, an overlong form, a surrogate, a code point
// above U+10FFFF) stops with the file and line.
std::string utf16_literal(const std::string& file, const YAML::Node& node, const std::string& text,
                          std::size_t& length)
{
    std::string out;
    length = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            fail(file, node, "text is not valid UTF-8");
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size())
                fail(file, node, "text is not valid UTF-8");
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                fail(file, node, "text is not valid UTF-8");
            cp = (cp << 6) | (cc & 0x3F);
        }
        // A code point written with more bytes than it needs, beyond
        // Unicode, or one half of a UTF-16 pair is no UTF-8 either: the
        // compiler would refuse the literal, or read a different text.
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra])
            fail(file, node, "text is not valid UTF-8: an overlong form");
        if (cp > 0x10FFFF)
            fail(file, node, "text is not valid UTF-8: a code point above U+10FFFF");
        if (cp >= 0xD800 && cp <= 0xDFFF)
            fail(file, node, "text is not valid UTF-8: a surrogate");
        i += 1 + extra;
        char buffer[16];
        if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '?') {
            out += "\\?";
        } else if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp < 0x20 || cp == 0x7F) {
            std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(cp));
            out += buffer;
        } else if (cp < 0x10000) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(cp));
            out += buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(cp));
            out += buffer;
            ++length;  // two UTF-16 units
        }
        ++length;
    }
    return out;
}

struct text_field {
    bool present = false;
    std::string literal;
    std::size_t length = 0;
};

text_field text_of(const std::string& file, const YAML::Node& node, const std::string& what)
{
    text_field field;
    if (!node)
        return field;
    if (node.IsNull()) {
        field.present = true;  // "field:" with nothing: the empty text
        return field;
    }
    field.present = true;
    field.literal = utf16_literal(file, node, scalar(file, node, what), field.length);
    return field;
}

std::string view(const text_field& field)
{
    if (!field.present)
        return "{}";
    return "QStringView(u\"" + field.literal + "\", " + std::to_string(field.length) + ")";
}

std::string view_or_empty(const text_field& field)
{
    if (!field.present)
        return "QStringView(u\"\", 0)";
    return view(field);
}

struct question {
    long number = 0;
    std::string file;
    int line = 0;
    text_field text, explanation, clue, kind, reference, sub_exam, tutor_video;
    text_field answers[6];
    bool marks[6] = {};
    text_field diagrams[3];
    text_field exhibits[3];
    long category = 1;
};

const std::set<std::string> kHeaderFields{
    "module",       "test_id",         "test_name",    "test_description", "test_release",
    "author_email", "author_bio",      "categories",   "clear_range",      "clears_sub_exam",
    "sets_author",  "sets_test_id",    "writes_header_copies", "derived_from"};
const std::set<std::string> kDerivedFields{"module", "first", "last", "category_shift"};
const std::set<std::string> kQuestionFields{
    "number", "kind", "text", "explanation", "clue", "reference", "answers",
    "diagrams", "exhibits", "category", "sub_exam", "tutor_video"};
const std::set<std::string> kAnswerFields{"slot", "text", "correct"};

void picture_slots(const std::string& file, const YAML::Node& node, text_field (&slots)[3],
                   const std::string& what)
{
    if (!node)
        return;
    if (!node.IsSequence())
        fail(file, node, what + " must be a list of up to three file names");
    if (node.size() > 3)
        fail(file, node, what + " has more than three slots");
    for (std::size_t k = 0; k < node.size(); ++k)
        slots[k] = text_of(file, node[k], what);
}

question read_question(const std::string& file, const YAML::Node& node)
{
    check_fields(file, node, kQuestionFields, "a question");
    question q;
    q.file = file;
    q.line = node.Mark().line + 1;
    if (!node["number"])
        fail(file, node, "a question needs its number");
    q.number = integer(file, node["number"], "number");
    const std::string n = "question " + std::to_string(q.number);
    if (!node["kind"])
        fail(file, node, n + " needs its kind");
    q.kind = text_of(file, node["kind"], "kind");
    if (!node["text"])
        fail(file, node, n + " needs its text");
    q.text = text_of(file, node["text"], "text");
    q.explanation = text_of(file, node["explanation"], "explanation");
    q.clue = text_of(file, node["clue"], "clue");
    q.reference = text_of(file, node["reference"], "reference");
    q.sub_exam = text_of(file, node["sub_exam"], "sub_exam");
    q.tutor_video = text_of(file, node["tutor_video"], "tutor_video");
    if (node["category"])
        q.category = integer(file, node["category"], "category");
    if (q.category < -32768 || q.category > 32767)
        fail(file, node["category"], n + ": category out of range");

    if (const YAML::Node answers = node["answers"]) {
        if (!answers.IsSequence())
            fail(file, answers, n + ": answers must be a list");
        for (const auto& a : answers) {
            check_fields(file, a, kAnswerFields, "an answer");
            if (!a["slot"])
                fail(file, a, n + ": an answer needs its slot");
            const long slot = integer(file, a["slot"], "slot");
            if (slot < 1 || slot > 6)
                fail(file, a["slot"], n + ": answer slot " + std::to_string(slot) + " is outside 1..6");
            if (q.answers[slot - 1].present || q.marks[slot - 1])
                fail(file, a["slot"], n + ": answer slot " + std::to_string(slot) + " given twice");
            q.answers[slot - 1] = text_of(file, a["text"], "answer text");
            if (a["correct"])
                q.marks[slot - 1] = flag(file, a["correct"], "correct");
            if (!q.answers[slot - 1].present && !q.marks[slot - 1])
                fail(file, a, n + ": answer slot " + std::to_string(slot) + " has neither text nor mark");
        }
    }
    picture_slots(file, node["diagrams"], q.diagrams, n + ": diagrams");
    picture_slots(file, node["exhibits"], q.exhibits, n + ": exhibits");
    return q;
}

bool is_identifier(const std::string& s)
{
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Every question of a bank folder: all *.yaml files but header.yaml and
// shape.yaml, each a list of questions; a number given twice stops.
std::map<long, question> read_questions(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".yaml" && e.path().filename() != "header.yaml"
            && e.path().filename() != "shape.yaml")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());

    std::map<long, question> questions;
    for (const auto& path : files) {
        const std::string f = path.string();
        YAML::Node list;
        try {
            list = YAML::LoadFile(f);
        } catch (const YAML::Exception& e) {
            throw input_error{f + ":" + std::to_string(e.mark.line + 1), e.msg};
        }
        if (list.IsNull())
            continue;
        if (!list.IsSequence())
            fail(f, list, "a question file must be a list of questions");
        for (const auto& node : list) {
            question q = read_question(f, node);
            if (q.number < 1 || q.number > 2000)
                fail(f, node["number"], "question number " + std::to_string(q.number) + " is outside 1..2000");
            if (questions.count(q.number)) {
                const question& first = questions.at(q.number);
                fail(f, node["number"], "question " + std::to_string(q.number) + " given twice (first at "
                                            + first.file + ":" + std::to_string(first.line) + ")");
            }
            questions.emplace(q.number, std::move(q));
        }
    }
    return questions;
}

int run(const fs::path& folder, const fs::path& header_out, const fs::path& source_out)
{
    const fs::path header_file = folder / "header.yaml";
    const std::string hf = header_file.string();
    if (!fs::exists(header_file))
        throw input_error{hf, "missing: every bank needs header.yaml"};
    YAML::Node header;
    try {
        header = YAML::LoadFile(hf);
    } catch (const YAML::Exception& e) {
        throw input_error{hf + ":" + std::to_string(e.mark.line + 1), e.msg};
    }
    check_fields(hf, header, kHeaderFields, "the header");
    if (!header["module"])
        fail(hf, header, "the header needs its module name");
    const std::string module = scalar(hf, header["module"], "module");
    if (!is_identifier(module))
        fail(hf, header["module"], "module must be a C++ name");

    auto required = [&](const char* key) {
        if (!header[key])
            fail(hf, header, std::string("the header needs ") + key);
        return text_of(hf, header[key], key);
    };
    const bool sets_test_id = header["sets_test_id"] ? flag(hf, header["sets_test_id"], "sets_test_id") : true;
    const bool sets_author = header["sets_author"] ? flag(hf, header["sets_author"], "sets_author") : true;
    const bool copies = header["writes_header_copies"] ? flag(hf, header["writes_header_copies"], "writes_header_copies") : false;
    const bool clears_sub_exam = header["clears_sub_exam"] ? flag(hf, header["clears_sub_exam"], "clears_sub_exam") : true;
    const long clear_range = header["clear_range"] ? integer(hf, header["clear_range"], "clear_range") : 2000;
    if (clear_range < 0 || clear_range > 2000)
        fail(hf, header["clear_range"], "clear_range must lie in 0..2000");
    const text_field test_id = sets_test_id ? required("test_id") : text_of(hf, header["test_id"], "test_id");
    const text_field test_name = required("test_name");
    const text_field description = required("test_description");
    const text_field release = required("test_release");
    const text_field email = sets_author ? required("author_email") : text_field{};
    const text_field bio = sets_author ? required("author_bio") : text_field{};

    std::vector<text_field> categories;
    const YAML::Node cats = header["categories"];
    if (!cats || !cats.IsSequence())
        fail(hf, header, "the header needs a list of categories");
    if (cats.size() > 150)
        fail(hf, cats, "more than 150 categories");
    for (const auto& c : cats)
        categories.push_back(text_of(hf, c, "category name"));

    std::map<long, question> questions = read_questions(folder);
    if (const YAML::Node derived = header["derived_from"]) {
        // A bank made of a run of another bank's questions, renumbered from
        // 1, its category numbers moved by a constant (0 stays 0).
        check_fields(hf, derived, kDerivedFields, "derived_from");
        if (!questions.empty())
            fail(hf, derived, "a derived bank holds no questions of its own");
        for (const char* key : {"module", "first", "last"})
            if (!derived[key])
                fail(hf, derived, std::string("derived_from needs ") + key);
        const std::string source = scalar(hf, derived["module"], "module");
        const long first = integer(hf, derived["first"], "first");
        const long last = integer(hf, derived["last"], "last");
        const long shift = derived["category_shift"] ? integer(hf, derived["category_shift"], "category_shift") : 0;
        if (!is_identifier(source) || source == module)
            fail(hf, derived["module"], "derived_from names no other bank");
        const std::map<long, question> all = read_questions(folder.parent_path() / source);
        bool all_there = first >= 1 && last >= first;
        for (long n = first; all_there && n <= last; ++n)
            all_there = all.count(n) != 0;
        if (!all_there)
            fail(hf, derived, "questions " + std::to_string(first) + ".." + std::to_string(last) + " are not all in "
                                  + source);
        for (long n = first; n <= last; ++n) {
            question q = all.at(n);
            q.number = n - first + 1;
            if (q.category != 0)
                q.category += shift;
            if (q.category < -32768 || q.category > 32767)
                fail(hf, derived, "category of question " + std::to_string(n) + " out of range after the shift");
            questions.emplace(q.number, std::move(q));
        }
    }
    if (questions.empty())
        throw input_error{folder.string(), "the bank has no questions"};
    long expected = 1;
    for (const auto& [number, q] : questions) {
        if (number != expected)
            throw input_error{q.file + ":" + std::to_string(q.line),
                              "question " + std::to_string(expected) + " is missing (next is " + std::to_string(number) + ")"};
        ++expected;
    }

    const long total = static_cast<long>(questions.size());
    const long links = (total + 7) / 7;

    std::ostringstream h;
    h << "// Generated from banks/" << module << "/ by bank_generator. Do not edit.\n"
      << "#pragma once\n#include \"banks/bank_loader.h\"\n\nnamespace " << module << " {\n"
      << "extern const tamsel::banks::bank_definition definition;\n"
      << "tamsel::step_result load_test_bank();\n";
    for (long k = 2; k <= links; ++k)
        h << "tamsel::step_result add_questions_" << k << "();\n";
    h << "}  // namespace " << module << "\n";

    std::ostringstream c;
    c << "// Generated from banks/" << module << "/ by bank_generator. Do not edit.\n"
      << "#include \"" << header_out.filename().string() << "\"\n\n"
      << "using tamsel::banks::bank_question;\n\nnamespace {\n\n"
      << "constexpr QStringView kCategories[] = {\n";
    for (const auto& cat : categories)
        c << "    " << view_or_empty(cat) << ",\n";
    if (categories.empty())
        c << "    QStringView(),\n";
    c << "};\n\nconstexpr bank_question kQuestions[] = {\n";
    for (const auto& [number, q] : questions) {
        c << "    // " << number << "\n    {" << view_or_empty(q.text) << ",\n     " << view_or_empty(q.explanation)
          << ",\n     " << view_or_empty(q.clue) << ",\n     " << view_or_empty(q.kind) << ",\n     "
          << view_or_empty(q.reference) << ",\n     {{";
        for (int k = 0; k < 6; ++k)
            c << (k ? ", " : "") << view(q.answers[k]);
        c << "}},\n     {{";
        for (int k = 0; k < 6; ++k)
            c << (k ? ", " : "") << (q.marks[k] ? "true" : "false");
        c << "}},\n     {{";
        for (int k = 0; k < 3; ++k)
            c << (k ? ", " : "") << view(q.diagrams[k]);
        c << "}},\n     {{";
        for (int k = 0; k < 3; ++k)
            c << (k ? ", " : "") << view(q.exhibits[k]);
        c << "}},\n     " << q.category << ", " << view(q.sub_exam) << ", " << view(q.tutor_video) << "},\n";
    }
    c << "};\n\n}  // namespace\n\nnamespace " << module << " {\n\n"
      << "const tamsel::banks::bank_definition definition{\n"
      << "    u\"" << module << "\",\n"
      << "    " << (sets_test_id ? "true" : "false") << ", " << (sets_author ? "true" : "false") << ", "
      << (copies ? "true" : "false") << ", " << clear_range << ", " << (clears_sub_exam ? "true" : "false") << ",\n"
      << "    " << view_or_empty(test_id) << ",\n    " << view_or_empty(test_name) << ",\n    "
      << view_or_empty(description) << ",\n    " << view_or_empty(release) << ",\n    " << view_or_empty(email)
      << ",\n    " << view_or_empty(bio) << ",\n"
      << "    kCategories, " << categories.size() << ", kQuestions, " << total << "};\n\n";

    auto link_body = [&](long k) {
        std::ostringstream b;
        b << "    if (auto failed = tamsel::banks::fill_link(definition, " << k << "))\n        return failed;\n";
        if (k < links)
            b << "    return add_questions_" << k + 1 << "();\n";
        else
            b << "    return tamsel::banks::finish_load(definition);\n";
        return b.str();
    };
    c << "tamsel::step_result load_test_bank()\n{\n"
      << "    if (auto failed = tamsel::banks::begin_load(definition))\n        return failed;\n"
      << link_body(1) << "}\n";
    for (long k = 2; k <= links; ++k)
        c << "\ntamsel::step_result add_questions_" << k << "()\n{\n" << link_body(k) << "}\n";
    c << "\n}  // namespace " << module << "\n";

    auto write_if_changed = [](const fs::path& path, const std::string& text) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == text)
                return;
        }
        const fs::path temp = path.string() + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out)
                throw input_error{temp.string(), "cannot write"};
        }
        fs::rename(temp, path);
    };
    write_if_changed(header_out, h.str());
    write_if_changed(source_out, c.str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: bank_generator <bank folder> <output .h> <output .cpp>\n";
        return 2;
    }
    try {
        return run(argv[1], argv[2], argv[3]);
    } catch (const input_error& e) {
        std::cerr << e.where << ": error: " << e.message << "\n";
        return 1;
    } catch (const YAML::Exception& e) {
        std::cerr << argv[1] << ":" << e.mark.line + 1 << ": error: " << e.msg << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": error: " << e.what() << "\n";
        return 1;
    }
}
