// The HP-UX Certified System Administrator practice test (test id 70326):
// facts of its texts and of its load that the shape file cannot state.

#include "hp0091.h"
#include "model/question_record.h"
#include "model/run_state.h"
#include "support/bank_facts.h"
#include "support/test_support.h"

#include <QRegularExpression>
#include <set>
#include <vector>

using namespace tamsel;
using namespace tamsel::testing;

namespace {

// 227 is not a multiple of four, which the reload test depends on.
constexpr int kQuestions = 227;
// The only non-ASCII characters the bank may hold. NoOtherCharacterLeavesAscii fails on any other
// code above 127.
constexpr char16_t kLeftDoubleQuote = u'\u201C';
constexpr char16_t kRightDoubleQuote = u'\u201D';
constexpr char16_t kLeftSingleQuote = u'\u2018';
constexpr char16_t kRightSingleQuote = u'\u2019';
constexpr char16_t kEnDash = u'\u2013';


// Counts slots 1 to kAnswerSlots whose mark is exactly 1. Any other mark value adds nothing.
int marks_of(const question_record& r)
{
    int n = 0;
    for (int k = 1; k <= kAnswerSlots; ++k)
        n += r.correct_marks[k] == 1 ? 1 : 0;
    return n;
}

// Which questions have an answer for which `test` holds.
template <typename Test>
std::set<int> answers_where(Test test)
{
    std::set<int> out;
    for (int i = 1; i <= kQuestions; ++i)
        for (int k = 1; k <= kAnswerSlots; ++k)
            if (!question_table[i].answers[k].isEmpty() && test(question_table[i].answers[k]))
                out.insert(i);
    return out;
}

// Captures piece by value, so the returned predicate stays valid after the caller's string is
// gone.
auto containing(const QString& piece)
{
    return [piece](const QString& s) { return s.contains(piece); };
}

// This overload wraps the code unit in QChar, and a character literal such as u'"' selects it.
auto containing(char16_t c)
{
    return [c](const QString& s) { return s.contains(QChar(c)); };
}

class Hp0091Bank : public tamsel::testing::shared_state_test {
protected:
    void SetUp() override
    {
        shared_state_test::SetUp();
        // An empty optional means the load succeeded. The ASSERT stops the test before the table
        // is read otherwise.
        ASSERT_FALSE(hp0091::load_test_bank().has_value());
        ASSERT_EQ(question_count, kQuestions);
    }
};

TEST_F(Hp0091Bank, AuthorAddressAndOneDigitBiography)
{
    const QString& email = test_header.author_email;
    // Only the shape is checked: 14 characters, one '@' at neither end, and no blank. The address
    // itself is not compared.
    EXPECT_EQ(email.size(), 14);
    EXPECT_EQ(email.count(u'@'), 1);
    EXPECT_FALSE(email.startsWith(u'@'));
    EXPECT_FALSE(email.endsWith(u'@'));
    EXPECT_FALSE(email.contains(u' '));
    // The welcome window offers the biography balloon only from three
    // characters on; this biography is a single digit.
    const QString& bio = test_header.author_bio;
    // This is an ASSERT, so bio.at(0) is never reached on an empty biography.
    ASSERT_EQ(bio.size(), 1);
    EXPECT_TRUE(bio.at(0).isDigit());
    EXPECT_LT(bio.size(), 3);
}

// One character and the exact question numbers whose text or explanation holds it.
struct char_places {
    const char* name;
    char16_t character;
    std::set<int> texts;
    std::set<int> explanations;
};

TEST_F(Hp0091Bank, TypographicQuotesAndEnDashesStandInTheirPlaces)
{
    // Left and right double quotes expect the same sets, so each quoted passage keeps both ends in
    // one field. The right single quote is far more common because it also serves as an
    // apostrophe.
    const std::vector<char_places> cases{
        {"left double quote", kLeftDoubleQuote, {39, 181}, {194, 212}},
        {"right double quote", kRightDoubleQuote, {39, 181}, {194, 212}},
        {"left single quote", kLeftSingleQuote, {202}, {}},
        {"right single quote", kRightSingleQuote,
         {34, 48, 83, 170, 182, 194, 202, 208, 225},
         {1, 5, 20, 30, 34, 35, 36, 56, 60, 64, 73, 80, 83, 84, 93, 95, 101, 102, 139, 154, 165, 167, 177, 183,
          186, 188, 189, 198, 201, 203, 217}},
        {"en dash", kEnDash, {}, {10, 199, 226}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(questions_where(text_of, containing(c.character)), c.texts);
        EXPECT_EQ(questions_where(explanation_of, containing(c.character)), c.explanations);
        // None of the five characters may appear in any answer or reference.
        EXPECT_TRUE(answers_where(containing(c.character)).empty());
        EXPECT_TRUE(questions_where(reference_of, containing(c.character)).empty());
    }
}

TEST_F(Hp0091Bank, TypographicQuotesComeInPairs)
{
    for (int i = 1; i <= kQuestions; ++i) {
        // The pointer list lets one check run on both the text and the explanation of each
        // question.
        for (const QString* s : {&question_table[i].question_text, &question_table[i].explanation}) {
            // Equal counts pair the quotes by number only, not by order.
            EXPECT_EQ(s->count(QChar(kLeftDoubleQuote)), s->count(QChar(kRightDoubleQuote))) << "Q" << i;
            // A right single quote may stand alone as an apostrophe; a left
            // one never does.
            EXPECT_LE(s->count(QChar(kLeftSingleQuote)), s->count(QChar(kRightSingleQuote))) << "Q" << i;
        }
    }
}

TEST_F(Hp0091Bank, NoOtherCharacterLeavesAscii)
{
    const auto other_unicode = [](const QString& s) {
        // QString iterates UTF-16 code units, so a character outside the basic plane shows up as
        // surrogates above 127 and also fails.
        for (QChar c : s)
            if (c.unicode() > 127 && c != QChar(kLeftDoubleQuote) && c != QChar(kRightDoubleQuote)
                && c != QChar(kLeftSingleQuote) && c != QChar(kRightSingleQuote) && c != QChar(kEnDash))
                return true;
        return false;
    };
    EXPECT_TRUE(questions_where(text_of, other_unicode).empty());
    EXPECT_TRUE(questions_where(explanation_of, other_unicode).empty());
    EXPECT_TRUE(questions_where(reference_of, other_unicode).empty());
    EXPECT_TRUE(answers_where(other_unicode).empty());
}

TEST_F(Hp0091Bank, StraightDoubleQuotesStandOnlyInTheExplanationOfQ46)
{
    const auto quoted = containing(u'"');
    EXPECT_EQ(questions_where(explanation_of, quoted), (std::set<int>{46}));
    // The count is exact, so adding or dropping one straight quote fails even while Q46 stays the
    // only question listed.
    EXPECT_EQ(question_table[46].explanation.count(u'"'), 4);
    EXPECT_TRUE(questions_where(text_of, quoted).empty());
    EXPECT_TRUE(answers_where(quoted).empty());
    EXPECT_TRUE(questions_where(reference_of, quoted).empty());
}

TEST_F(Hp0091Bank, AngleBracketsStandAsEntitiesOrLineBreaks)
{
    const auto stray_bracket = [](QString s) {
        s.remove(QStringLiteral("<br>"));
        return s.contains(u'<') || s.contains(u'>');
    };
    EXPECT_TRUE(questions_where(text_of, stray_bracket).empty());
    EXPECT_TRUE(questions_where(explanation_of, stray_bracket).empty());
    EXPECT_TRUE(answers_where(stray_bracket).empty());

    const QString lt = QStringLiteral("&lt;");
    const QString gt = QStringLiteral("&gt;");
    const QString br = QStringLiteral("<br>");
    // Each placement is an exact set, covering &lt;, &gt; and <br> in texts, explanations and
    // answers.
    EXPECT_EQ(questions_where(text_of, containing(lt)), (std::set<int>{166}));
    EXPECT_EQ(questions_where(explanation_of, containing(lt)), (std::set<int>{124}));
    EXPECT_EQ(answers_where(containing(lt)), (std::set<int>{135}));
    EXPECT_EQ(questions_where(text_of, containing(gt)), (std::set<int>{136, 166}));
    EXPECT_EQ(questions_where(explanation_of, containing(gt)), (std::set<int>{124, 212, 220}));
    EXPECT_EQ(answers_where(containing(gt)), (std::set<int>{135, 220}));
    EXPECT_EQ(questions_where(text_of, containing(br)), (std::set<int>{10, 121, 197}));
    EXPECT_TRUE(questions_where(explanation_of, containing(br)).empty());
    EXPECT_TRUE(answers_where(containing(br)).empty());
}

// A manual page reference: "Man page: " with one name or "Man pages: " with
// two to six, each name with its section, and optionally an RFC at the end.
TEST_F(Hp0091Bank, ManualPageReferencesNameOneToSixPagesWithSections)
{
    // The pattern is anchored, so the whole item must be a name plus one listed section.
    // "shutdown(1M)" passes and "shutdown(8)" fails.
    static const QRegularExpression page(QStringLiteral("^[A-Za-z0-9_.-]+\\((1|1M|2|3C|4|5|7)\\)$"));
    static const QRegularExpression rfc(QStringLiteral("^RFC [1-9]\\d*$"));
    std::set<int> with_rfc;
    std::set<int> names_seen;
    int manual_lines = 0;
    for (int i = 1; i <= kQuestions; ++i) {
        const QString& r = question_table[i].reference;
        SCOPED_TRACE(QStringLiteral("Q%1: %2").arg(i).arg(r).toStdString());
        // This runs before the continue, so the 73-character limit applies to every reference, not
        // only manual ones.
        EXPECT_LE(r.size(), 73);
        const bool one = r.startsWith(QStringLiteral("Man page: "));
        const bool several = r.startsWith(QStringLiteral("Man pages: "));
        if (!one && !several)
            continue;
        ++manual_lines;
        // Adding 2 skips the colon and its blank. "Man pages: ls(1), cp(1), RFC 12" splits into
        // three items, and removing the RFC leaves two names.
        QStringList items = r.mid(r.indexOf(u':') + 2).split(QStringLiteral(", "));
        // Only the last item is tried as an RFC, so an RFC placed earlier fails the page pattern.
        if (rfc.match(items.back()).hasMatch()) {
            with_rfc.insert(i);
            items.removeLast();
        }
        for (const QString& item : items)
            EXPECT_TRUE(page.match(item).hasMatch()) << item.toStdString();
        const int names = static_cast<int>(items.size());
        names_seen.insert(names);
        if (one)
            EXPECT_EQ(names, 1);
        else
            EXPECT_TRUE(names >= 2 && names <= 6) << names;
    }
    // The manual prefixes and the web prefixes are disjoint, so these 220 lines plus the seven web
    // lines account for all 227 questions.
    EXPECT_EQ(manual_lines, 220);
    EXPECT_EQ(with_rfc, (std::set<int>{183, 195, 219}));
    // names_seen is ordered, so begin and rbegin give the smallest and largest counts, and both 1
    // and 6 must occur.
    EXPECT_EQ(*names_seen.begin(), 1);
    EXPECT_EQ(*names_seen.rbegin(), 6);
}

TEST_F(Hp0091Bank, WebReferencesStandOnSevenQuestions)
{
    // The host must end in a dot and lower-case letters. An optional path follows, with no query
    // string.
    static const QRegularExpression address(QStringLiteral("^https?://[A-Za-z0-9.-]+\\.[a-z]+(/[A-Za-z0-9._/-]*)?$"));
    const std::set<int> web{27, 78, 82, 150, 178, 198, 213};
    for (int i = 1; i <= kQuestions; ++i) {
        const QString& r = question_table[i].reference;
        const bool single = r.startsWith(QStringLiteral("Website: "));
        const bool plural = r.startsWith(QStringLiteral("Websites: "));
        // Checks both directions: a web prefix on any other question fails, and so does a missing
        // one on the seven.
        EXPECT_EQ(single || plural, web.count(i) == 1) << "Q" << i << ": " << r.toStdString();
        if (!single && !plural)
            continue;
        const QStringList addresses = r.mid(r.indexOf(u':') + 2).split(QStringLiteral(", "));
        for (const QString& a : addresses)
            EXPECT_TRUE(address.match(a).hasMatch()) << "Q" << i << ": " << a.toStdString();
        // Only Q213 uses the plural prefix. Plural lines must list several addresses, and singular
        // lines exactly one.
        EXPECT_EQ(plural, i == 213) << "Q" << i;
        EXPECT_EQ(addresses.size() > 1, plural) << "Q" << i;
    }
}

TEST_F(Hp0091Bank, TwoAnswerQuestionsAreTrueOrFalse)
{
    for (int i : {1, 15, 20, 70, 80, 104, 166, 188}) {
        SCOPED_TRACE(i);
        const auto& r = question_table[i];
        EXPECT_TRUE(r.question_text.startsWith(QStringLiteral("True or False: ")));
        EXPECT_EQ(r.answers[1], QStringLiteral("True"));
        EXPECT_EQ(r.answers[2], QStringLiteral("False"));
        // The explanation opens with the verdict that is marked.
        const int marked = r.correct_marks[1] == 1 ? 1 : 2;
        // If True is marked, the explanation must begin "True.", and the same holds for False.
        EXPECT_TRUE(r.explanation.startsWith(r.answers[marked] + u'.'));
    }
}

TEST_F(Hp0091Bank, MultiAnswerQuestionsSayHowManyToChoose)
{
    // Indexed by the number of marks, so 3 marks expect "(Choose three.)". After the ASSERT, only
    // entries 2 to 4 are reached.
    const char* counts[] = {"", "one", "two", "three", "four"};
    for (int i = 1; i <= kQuestions; ++i) {
        const auto& r = question_table[i];
        if (r.question_kind != u"multi_answer")
            continue;
        const int marks = marks_of(r);
        // This is an ASSERT, so counts[marks] is never read outside the array.
        ASSERT_TRUE(marks >= 2 && marks <= 4) << "Q" << i;
        EXPECT_TRUE(r.question_text.endsWith(QStringLiteral("(Choose %1.)").arg(QLatin1String(counts[marks]))))
            << "Q" << i;
    }
}

TEST_F(Hp0091Bank, FillInAnswersCanBeTyped)
{
    // A typed answer is compared with the accepted one, so it is a single
    // command name or path without blanks or markup.
    static const QRegularExpression typable(QStringLiteral("^[A-Za-z0-9_./-]+$"));
    int fill_ins = 0;
    for (int i = 1; i <= kQuestions; ++i) {
        const auto& r = question_table[i];
        if (r.question_kind != u"fill_in_the_blank")
            continue;
        ++fill_ins;
        EXPECT_EQ(filled_answers(r), 1) << "Q" << i;
        EXPECT_EQ(r.correct_marks[1], 1) << "Q" << i;
        EXPECT_TRUE(typable.match(r.answers[1]).hasMatch()) << "Q" << i << ": " << r.answers[1].toStdString();
        // Q68 is the only fill-in whose explanation is empty.
        EXPECT_EQ(r.explanation.isEmpty(), i == 68) << "Q" << i;
    }
    EXPECT_EQ(fill_ins, 24);
}

TEST_F(Hp0091Bank, AnswersOfAQuestionDiffer)
{
    for (int i = 1; i <= kQuestions; ++i) {
        std::set<QString> seen;
        // Only slots up to filled_answers are compared. insert reports a duplicate as false in
        // .second.
        for (int k = 1; k <= filled_answers(question_table[i]); ++k)
            EXPECT_TRUE(seen.insert(question_table[i].answers[k]).second) << "Q" << i << " slot " << k;
    }
}

TEST_F(Hp0091Bank, ReloadGivesTheSameRecordsAndRestoresTheCount)
{
    std::vector<question_record> first(question_table.begin() + 1, question_table.begin() + kQuestions + 1);
    const auto header = test_header;
    // Start-up numbering cuts the count to a multiple of four; the next load
    // sets it back.
    question_count = 224;
    // Slot 228 lies just above the bank.
    question_table[kQuestions + 1].question_text = QStringLiteral("kept from before");
    question_table[kQuestions + 1].category = 5;
    question_table[kQuestions + 1].correct_marks[2] = 1;

    ASSERT_FALSE(hp0091::load_test_bank().has_value());
    EXPECT_EQ(question_count, kQuestions);
    EXPECT_EQ(test_header.author_email, header.author_email);
    EXPECT_EQ(test_header.author_bio, header.author_bio);
    for (int i = 1; i <= kQuestions; ++i) {
        SCOPED_TRACE(i);
        const auto& a = first[i - 1];
        const auto& b = question_table[i];
        // The fields are compared one by one, so a failure names the field. The header is compared
        // only by email and biography.
        EXPECT_EQ(a.question_text, b.question_text);
        EXPECT_EQ(a.explanation, b.explanation);
        EXPECT_EQ(a.question_kind, b.question_kind);
        EXPECT_EQ(a.reference, b.reference);
        EXPECT_EQ(a.clue, b.clue);
        EXPECT_EQ(a.category, b.category);
        EXPECT_TRUE(a.answers == b.answers);
        EXPECT_TRUE(a.correct_marks == b.correct_marks);
    }
    const auto& above = question_table[kQuestions + 1];
    EXPECT_EQ(above.question_text, QStringLiteral("kept from before"));
    // As with the other bank, the text above the bank is kept while its category is reset to 1 and
    // its marks are cleared.
    EXPECT_EQ(above.category, 1);
    EXPECT_EQ(above.correct_marks[2], 0);
}

}  // namespace
