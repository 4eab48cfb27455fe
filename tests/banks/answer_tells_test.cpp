// Answers that give themselves away, measured on every compiled bank: a key
// that is the longest (or never the shortest) option far more often than a
// distractor is, a key far longer than every distractor, multiple-answer keys
// that are just the longest options, a key that alone repeats the stem's
// words, True/False questions that are mostly one value, the same question
// twice, "Choose all that apply" over a single mark, and explanations that
// name an answer by its place or number (the answers are shuffled, so a place
// is wrong). tools/answer_tells.py lists the questions behind each figure
// from the YAML sources.

#include "banks/bank_registry.h"
#include "quiz/labs.h"
#include "shape_rows.h"
#include "support/bank_facts.h"
#include "support/test_support.h"

#include "model/run_state.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <map>
#include <limits>
#include <set>

using namespace tamsel;

namespace {

const QString kShapes = QStringLiteral(TAMSEL_SOURCE_DIR "/tests/banks/shapes/");

// The limits a bank is held to.
// A key may stand out either way: as the longest option far more often than
// a distractor is, or far less often ("never pick the longest").
constexpr double kMostKeyLongest = 1.3;   // key strictly longest, against an average distractor
constexpr double kLeastKeyLongest = 0.7;
constexpr double kLeastKeyShortest = 0.7; // key strictly shortest, against an average distractor
constexpr double kMostKeyShortest = 1.3;
constexpr double kMostWideShare = 0.03;   // questions whose key is 1.5x its longest distractor
constexpr double kMostMarkedLongest = 1.3; // multiple-answer marks that are the longest options, against chance
constexpr double kLeastExpectedForMulti = 10.0;
constexpr double kMostKeyEcho = 1.5;       // key alone sharing the most stem words, against a distractor
constexpr int kLeastEchoQuestions = 10;
constexpr double kMostOneTruthValue = 2.0 / 3; // of the True/False questions, keyed True (or False)
constexpr int kLeastTrueFalse = 10;

// The text a candidate reads: tags and entities taken out.
QString plain(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#x[0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
    QString out = html;
    out.remove(tag);
    out.remove(entity);
    return out;
}

QString folded(const QString& html)
{
    return plain(html).simplified().toCaseFolded();
}

struct option {
    qsizetype length = 0;
    bool marked = false;
    QString text;  // folded
};

// The words that carry content: runs of letters, digits, "_" and "-" of four
// characters or more, less the words every question uses.
QSet<QString> content_words(const QString& folded_text)
{
    static const QRegularExpression word(QStringLiteral("[a-z0-9][a-z0-9_-]{3,}"));
    static const QSet<QString> common = [] {
        QSet<QString> out;
        for (const QString& w :
             QStringLiteral("which what that this with from have does when where there their they them then than these "
                            "those would could should about into only also used uses using each other more most some "
                            "such your after before being been were will shall must following true false command "
                            "commands")
                 .split(u' '))
            out.insert(w);
        return out;
    }();
    QSet<QString> out;
    for (auto it = word.globalMatch(folded_text); it.hasNext();)
        if (const QString w = it.next().captured(0); !common.contains(w))
            out.insert(w);
    return out;
}

// The one option that shares the most content words with the stem (at least
// one), or -1 where none or several share the most.
int echoing_option(const QString& stem, const std::vector<option>& options)
{
    const QSet<QString> stem_words = content_words(stem);
    int best = 0, at = -1, ties = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const auto shared = static_cast<int>(QSet<QString>(content_words(options[i].text)).intersect(stem_words).size());
        if (shared > best) {
            best = shared;
            at = static_cast<int>(i);
            ties = 0;
        } else if (shared == best) {
            ++ties;
        }
    }
    return best >= 1 && ties == 0 ? at : -1;
}

// The slots that hold a text; a mark on an empty slot takes no part.
std::vector<option> options_of(const question_record& r)
{
    std::vector<option> out;
    for (int k = 1; k <= kAnswerSlots; ++k)
        if (!r.answers[k].trimmed().isEmpty())
            out.push_back({plain(r.answers[k]).size(), r.correct_marks[k] == 1, folded(r.answers[k])});
    return out;
}

bool is_exercise(const question_record& r)
{
    return quest::lab_kind_of(r.diagrams[1]) != quest::lab_kind::none;
}

// Of the options, the share of `who` (marked or not) that are strictly the
// longest (sign +1) or strictly the shortest (sign -1).
double share_at_the_end(const std::vector<option>& options, bool marked, int sign)
{
    int of = 0, at_end = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].marked != marked)
            continue;
        ++of;
        bool beyond = true;
        for (std::size_t j = 0; j < options.size(); ++j)
            if (j != i && sign * (options[i].length - options[j].length) <= 0)
                beyond = false;
        at_end += beyond ? 1 : 0;
    }
    return of ? static_cast<double>(at_end) / of : 0.0;
}

double choose(int n, int k)
{
    double c = 1;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

struct bank_tells {
    int single = 0;
    double key_longest = 0, distractor_longest = 0;
    double key_shortest = 0, distractor_shortest = 0;
    std::vector<int> wide;
    double marked_longest = 0, marked_longest_by_chance = 0;
    std::vector<std::pair<int, int>> repeated;
    std::vector<int> choose_all_one_mark;
    std::vector<std::pair<int, QString>> by_place;
    int echo_questions = 0;
    double key_echo = 0, distractor_echo = 0;
    std::vector<int> key_echoes;
    int keyed_true = 0, keyed_false = 0;
};

// Pairs of questions that the bank's own facts let share their question
// text: a row of the row table whose notes speak of the question text and
// name the other question, or a "same_text" group of the bank's shape file.
std::set<std::pair<int, int>> shared_text_pairs(const QString& module)
{
    std::set<std::pair<int, int>> out;
    const auto add = [&](int a, int b) { out.insert({std::min(a, b), std::max(a, b)}); };
    if (const QString rows = kShapes + module + QStringLiteral(".tsv"); QFileInfo::exists(rows)) {
        QStringList problems;
        static const QRegularExpression other(QStringLiteral("\\bQ(\\d+)\\b"));
        for (const auto& row : tamsel::testing::read_shape_rows(rows, &problems)) {
            if (!row.notes.contains(QStringLiteral("question text")))
                continue;
            for (auto it = other.globalMatch(row.notes); it.hasNext();)
                add(row.q, it.next().captured(1).toInt());
        }
    }
    const QString shape = QStringLiteral(TAMSEL_SOURCE_DIR "/banks/%1/shape.yaml").arg(module);
    if (QFileInfo::exists(shape)) {
        for (const auto& group : YAML::LoadFile(shape.toStdString())["same_text"]) {
            const auto members = group.as<std::vector<int>>();
            for (std::size_t a = 0; a < members.size(); ++a)
                for (std::size_t b = a + 1; b < members.size(); ++b)
                    add(members[a], members[b]);
        }
    }
    return out;
}

// An explanation that points at an answer by where it stands or by its
// number ("Answer 1", "choice 2"; not "path-option 1" or "option 82").
QString names_a_place(const QString& explanation)
{
    static const QRegularExpression place(
        QStringLiteral("\\b(the|an?)\\s+(first|second|third|fourth|fifth|sixth|last|1st|2nd|3rd|4th|5th|6th)\\s+"
                       "(answer|option|choice|listing|configuration|statement)s?\\b"
                       "|\\b(answer|option|choice)\\s+\\(?(?-i:([A-F]|[a-f](?=[,.;:)]|$)))\\)?(?![\\w'])"
                       "|(?<![\\w-])(answer|option|choice|listing)s?\\s+#?\\(?[1-9]\\)?(?![\\w'])"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = place.match(plain(explanation));
    return m.hasMatch() ? m.captured(0) : QString();
}

bank_tells measure_loaded_bank(const QString& module)
{
    bank_tells t;
    static const QRegularExpression choose_all(QStringLiteral("choose all that apply"),
                                                QRegularExpression::CaseInsensitiveOption);
    const auto shared = shared_text_pairs(module);
    std::map<std::pair<QString, QStringList>, int> first_with;
    for (int i = 1; i <= question_count; ++i) {
        const question_record& r = question_table[i];
        const auto options = options_of(r);
        const auto marks = std::count_if(options.begin(), options.end(), [](const option& o) { return o.marked; });

        if (marks < 2 && choose_all.match(plain(r.question_text)).hasMatch())
            t.choose_all_one_mark.push_back(i);
        if (const QString words = names_a_place(r.explanation); !words.isEmpty())
            t.by_place.push_back({i, words});
        if (is_exercise(r))
            continue;

        QStringList keys;
        for (int k = 1; k <= kAnswerSlots; ++k)
            if (r.correct_marks[k] == 1 && !r.answers[k].trimmed().isEmpty())
                keys << folded(r.answers[k]);
        keys.sort();
        if (!keys.isEmpty()) {
            const auto [at, fresh] = first_with.try_emplace({folded(r.question_text), keys}, i);
            if (!fresh && !shared.contains({at->second, i}))
                t.repeated.push_back({at->second, i});
        }

        const auto n = static_cast<int>(options.size());
        if (n == 2 && marks == 1) {
            QStringList texts{options[0].text, options[1].text};
            texts.sort();
            if (texts == QStringList{QStringLiteral("false"), QStringLiteral("true")}) {
                const bool is_true = (options[0].marked ? options[0] : options[1]).text == QStringLiteral("true");
                ++(is_true ? t.keyed_true : t.keyed_false);
            }
        }
        if (marks == 1 && n >= 3) {
            ++t.single;
            if (const int echo = echoing_option(folded(r.question_text), options); echo >= 0) {
                ++t.echo_questions;
                if (options[static_cast<std::size_t>(echo)].marked) {
                    t.key_echo += 1;
                    t.key_echoes.push_back(i);
                } else {
                    t.distractor_echo += 1.0 / (n - 1);
                }
            }
            t.key_longest += share_at_the_end(options, true, +1);
            t.distractor_longest += share_at_the_end(options, false, +1);
            t.key_shortest += share_at_the_end(options, true, -1);
            t.distractor_shortest += share_at_the_end(options, false, -1);
            qsizetype key = 0, longest_distractor = 0;
            for (const option& o : options) {
                if (o.marked)
                    key = o.length;
                else
                    longest_distractor = std::max(longest_distractor, o.length);
            }
            if (key >= 1.5 * longest_distractor)
                t.wide.push_back(i);
        } else if (marks >= 2 && n > marks) {
            qsizetype shortest_marked = std::numeric_limits<qsizetype>::max(), longest_other = 0;
            for (const option& o : options) {
                if (o.marked)
                    shortest_marked = std::min(shortest_marked, o.length);
                else
                    longest_other = std::max(longest_other, o.length);
            }
            t.marked_longest += shortest_marked > longest_other ? 1 : 0;
            t.marked_longest_by_chance += 1.0 / choose(n, static_cast<int>(marks));
        }
    }
    return t;
}

QString numbers(const std::vector<int>& list)
{
    QStringList out;
    for (int q : list)
        out << QString::number(q);
    return out.join(QStringLiteral(", "));
}

class AnswerTells : public tamsel::testing::shared_state_test, public ::testing::WithParamInterface<std::string> {
protected:
    bank_tells measured()
    {
        tamsel::testing::load_compiled_bank(GetParam());
        return measure_loaded_bank(QString::fromStdString(GetParam()));
    }
};

TEST_P(AnswerTells, KeyLengthDoesNotStandOut)
{
    const bank_tells t = measured();
    if (t.single == 0)
        GTEST_SKIP() << "no single-answer questions";
    const auto longest = [&] {
        return ::testing::Message() << "the key is strictly the longest option in " << t.key_longest
                                    << " questions, an average distractor in " << t.distractor_longest;
    };
    const auto shortest = [&] {
        return ::testing::Message() << "the key is strictly the shortest option in " << t.key_shortest
                                    << " questions, an average distractor in " << t.distractor_shortest;
    };
    EXPECT_LE(t.key_longest, kMostKeyLongest * t.distractor_longest) << longest();
    EXPECT_GE(t.key_longest, kLeastKeyLongest * t.distractor_longest) << longest();
    EXPECT_GE(t.key_shortest, kLeastKeyShortest * t.distractor_shortest) << shortest();
    EXPECT_LE(t.key_shortest, kMostKeyShortest * t.distractor_shortest) << shortest();
    EXPECT_LE(static_cast<double>(t.wide.size()), kMostWideShare * t.single)
        << "a key at least 1.5 times its longest distractor in " << t.wide.size() << " of " << t.single
        << " questions: " << numbers(t.wide).toStdString();
}

TEST_P(AnswerTells, KeyDoesNotEchoTheStem)
{
    const bank_tells t = measured();
    if (t.echo_questions < kLeastEchoQuestions)
        GTEST_SKIP() << "too few questions where one option alone shares the most words with the stem ("
                     << t.echo_questions << ")";
    EXPECT_LE(t.key_echo, kMostKeyEcho * t.distractor_echo)
        << "the option that alone shares the most words with the stem is the key in " << t.key_echo
        << " questions, an average distractor in " << t.distractor_echo << ": " << numbers(t.key_echoes).toStdString();
}

TEST_P(AnswerTells, TrueAndFalseInBalance)
{
    const bank_tells t = measured();
    const int all = t.keyed_true + t.keyed_false;
    if (all < kLeastTrueFalse)
        GTEST_SKIP() << "too few True/False questions (" << all << ")";
    EXPECT_LE(t.keyed_true, kMostOneTruthValue * all) << t.keyed_true << " of " << all << " keyed True";
    EXPECT_LE(t.keyed_false, kMostOneTruthValue * all) << t.keyed_false << " of " << all << " keyed False";
}

TEST_P(AnswerTells, MarkedAnswersAreNotJustTheLongest)
{
    const bank_tells t = measured();
    if (t.marked_longest_by_chance < kLeastExpectedForMulti)
        GTEST_SKIP() << "too few multiple-answer questions to tell (" << t.marked_longest_by_chance << " by chance)";
    EXPECT_LE(t.marked_longest, kMostMarkedLongest * t.marked_longest_by_chance)
        << "the marked answers are exactly the longest in " << t.marked_longest << " questions, chance gives "
        << t.marked_longest_by_chance;
}

TEST_P(AnswerTells, NoQuestionTwice)
{
    const bank_tells t = measured();
    QStringList pairs;
    for (const auto& [a, b] : t.repeated)
        pairs << QStringLiteral("Q%1/Q%2").arg(a).arg(b);
    EXPECT_TRUE(pairs.isEmpty()) << "same text and same key: " << pairs.join(u' ').toStdString();
}

TEST_P(AnswerTells, StemAgreesWithTheMarks)
{
    const bank_tells t = measured();
    EXPECT_TRUE(t.choose_all_one_mark.empty())
        << "\"Choose all that apply\" with fewer than two marks: " << numbers(t.choose_all_one_mark).toStdString();
}

TEST_P(AnswerTells, ExplanationNamesAnswersByWhatTheySay)
{
    const bank_tells t = measured();
    QStringList found;
    for (const auto& [q, words] : t.by_place)
        found << QStringLiteral("Q%1 \"%2\"").arg(q).arg(words);
    EXPECT_TRUE(found.isEmpty()) << "answers named by their place, which the shuffle changes:\n"
                                 << found.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Compiled, AnswerTells, ::testing::ValuesIn(tamsel::testing::compiled_bank_names()),
                         [](const auto& info) { return info.param; });

// The measure itself, on questions built here: a key that is the longest of
// four options counts once for the key and not at all for the distractors;
// a tie at the end counts for nobody.
class AnswerTellsMeasure : public tamsel::testing::shared_state_test {
protected:
    static void add(int i, std::initializer_list<const char*> answers, std::initializer_list<int> marked,
                    const char* text = "Which one?", const char* explanation = "")
    {
        question_record& r = question_table[i];
        int k = 1;
        for (const char* a : answers)
            r.answers[k++] = QString::fromUtf8(a);
        for (int m : marked)
            r.correct_marks[m] = 1;
        r.question_text = QString::fromUtf8(text);
        r.explanation = QString::fromUtf8(explanation);
        question_count = std::max<int>(question_count, i);
    }
};

TEST_F(AnswerTellsMeasure, CountsKeysAndDistractorsAtEitherEnd)
{
    add(1, {"a much longer key", "bb", "cc", "d"}, {1});
    add(2, {"same", "size", "ties", "<b>x</b>&amp;"}, {4});  // the key is "x": the shortest
    add(3, {"aaaa", "bbbb", "cccccccc", "dd"}, {1});          // a distractor at each end
    const bank_tells t = measure_loaded_bank(QStringLiteral("no_rows"));
    EXPECT_EQ(t.single, 3);
    EXPECT_DOUBLE_EQ(t.key_longest, 1.0);
    EXPECT_DOUBLE_EQ(t.distractor_longest, 1.0 / 3);
    EXPECT_DOUBLE_EQ(t.key_shortest, 1.0);
    EXPECT_DOUBLE_EQ(t.distractor_shortest, 1.0 / 3 + 1.0 / 3);
    EXPECT_EQ(t.wide, std::vector<int>{1});
}

TEST_F(AnswerTellsMeasure, MultipleAnswerAgainstChance)
{
    add(1, {"long one", "long two", "s", "t"}, {1, 2});
    add(2, {"long one", "s", "long two", "t", "u"}, {1, 2});  // not exactly the longest
    add(3, {"x", "y"}, {1, 2});                               // every option marked: no choice
    const bank_tells t = measure_loaded_bank(QStringLiteral("no_rows"));
    EXPECT_DOUBLE_EQ(t.marked_longest, 1.0);
    EXPECT_DOUBLE_EQ(t.marked_longest_by_chance, 1.0 / 6 + 1.0 / 10);
}

TEST_F(AnswerTellsMeasure, RepeatsStemsAndPlaces)
{
    add(1, {"RIP", "OSPF", "EIGRP"}, {2}, "Which is a link-state protocol?");
    add(2, {"EIGRP", "OSPF", "IGRP"}, {2}, "Which is a  <i>link-state</i> protocol?");
    add(3, {"RIP", "OSPF", "IS-IS"}, {3}, "Which is a link-state protocol?");  // another key: allowed
    add(4, {"one", "two", "three"}, {1}, "Which two? (Choose all that apply.)", "The first option is right.");
    add(5, {"one", "two", "three"}, {1, 2}, "Which two? (Choose all that apply.)",
        "Option B is right, answer a too; an answer a candidate gives is not \"answer A\".");
    add(6, {"one", "two", "three"}, {1}, "Why?", "Read the first line of the output; answer a question at a time.");
    add(7, {"one", "two", "three"}, {1}, "Which?", "Answer 1 peers in the wrong AS.");
    add(8, {"one", "two", "three"}, {1}, "How?", "Use choice (2); listing 3 is wrong.");
    add(9, {"one", "two", "three"}, {1}, "Which tunnel?",
        "It uses path-option 1 dynamic, DHCP option 82 and 2 answers in 10 seconds.");
    const bank_tells t = measure_loaded_bank(QStringLiteral("no_rows"));
    EXPECT_EQ(t.repeated, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(t.choose_all_one_mark, std::vector<int>{4});
    const std::vector<std::pair<int, QString>> places{{4, QStringLiteral("The first option")},
                                                      {5, QStringLiteral("Option B")},
                                                      {7, QStringLiteral("Answer 1")},
                                                      {8, QStringLiteral("choice (2)")}};
    EXPECT_EQ(t.by_place, places);
}

// A key that alone shares the most content words with the stem counts once
// for the key; a distractor that does counts one over the distractors; ties,
// no shared word and words of the common list count for nobody.
TEST_F(AnswerTellsMeasure, StemEchoAndTrueFalse)
{
    add(1, {"route print", "netstat -a", "arp -a", "ipconfig /all"}, {1}, "Which shows the route table?");
    add(2, {"ovw -map", "ovtopmd", "netmon polls", "xnmsnmpconf"}, {3}, "Which process polls the <b>netmon</b> list?");
    add(3, {"lpstat -t", "lpadmin -p spool", "cancel -a"}, {1}, "Which shows the spooler? (the spool)");
    add(4, {"ovstart", "ovstop", "ovstatus"}, {2}, "Which of these would you use?");  // common words only
    add(9, {"lpstat -t", "lpadmin -p spool", "cancel spool"}, {1}, "Which shows the spool?");  // a tie
    add(5, {"netmon", "snmpCollect", "ovactiond", "ovtopmd"}, {4}, "Which process receives what netmon finds?");
    add(6, {"True", "False"}, {1}, "netmon reads the ARP cache.<br>True or False?");
    add(7, {"False", "True"}, {2}, "ovw is a background process.");
    add(8, {"False", "True"}, {1}, "Filters apply at four points.");
    const bank_tells t = measure_loaded_bank(QStringLiteral("no_rows"));
    EXPECT_EQ(t.echo_questions, 4);
    EXPECT_DOUBLE_EQ(t.key_echo, 2.0);
    EXPECT_EQ(t.key_echoes, (std::vector<int>{1, 2}));
    EXPECT_DOUBLE_EQ(t.distractor_echo, 1.0 / 2 + 1.0 / 3);
    EXPECT_EQ(t.keyed_true, 2);
    EXPECT_EQ(t.keyed_false, 1);
}

}  // namespace
