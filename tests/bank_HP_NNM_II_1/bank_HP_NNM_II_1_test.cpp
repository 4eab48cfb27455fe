// The NNM II practice test (test id 70227): facts of its texts and of its
// load that the shape file cannot state.

#include "HP_NNM_II_1.h"
#include "banks/bank_loader.h"
#include "model/question_record.h"
#include "model/run_state.h"
#include "support/bank_facts.h"
#include "support/test_support.h"

#include <QRegularExpression>
#include <map>
#include <set>
#include <vector>

using namespace tamsel;
using namespace tamsel::testing;

namespace {

constexpr int kQuestions = 213;
constexpr char16_t kLeftQuote = u'\u201C';
constexpr char16_t kRightQuote = u'\u201D';
constexpr char16_t kApostrophe = u'\u2019';
constexpr char16_t kEnDash = u'\u2013';

bool has_typographic_quote(const QString& s)
{
    return s.contains(QChar(kLeftQuote)) || s.contains(QChar(kRightQuote)) || s.contains(QChar(kApostrophe));
}


class NnmIIBank : public tamsel::testing::shared_state_test {
protected:
    void SetUp() override
    {
        shared_state_test::SetUp();
        // load_test_bank reports failure as a value, so has_value() means it failed. Each test in
        // this fixture first loads the bank and stops unless the count is 213.
        ASSERT_FALSE(HP_NNM_II_1::load_test_bank().has_value());
        ASSERT_EQ(question_count, kQuestions);
    }

    // Every answer text of the bank with its question and slot.
    template <typename Visit>
    static void for_each_answer(Visit visit)
    {
        // Slot 0 and empty slots are never visited, so visit sees only filled answers
        // 1..kAnswerSlots of questions 1..213, in question then slot order.
        for (int i = 1; i <= kQuestions; ++i)
            for (int k = 1; k <= kAnswerSlots; ++k)
                if (!question_table[i].answers[k].isEmpty())
                    visit(i, k, question_table[i].answers[k]);
    }
};

TEST_F(NnmIIBank, StraightDoubleQuotesStandInNineTextsAndNoAnswer)
{
    const auto quoted = [](const QString& s) { return s.contains(u'"'); };
    const auto texts = questions_where(text_of, quoted);
    const auto explanations = questions_where(explanation_of, quoted);
    // The two set sizes are added, so a question quoted in both its text and its explanation would
    // count twice toward nine.
    EXPECT_EQ(texts.size() + explanations.size(), 9u);
    for_each_answer([](int i, int k, const QString& a) {
        EXPECT_FALSE(a.contains(u'"')) << "Q" << i << " slot " << k;
    });
}

TEST_F(NnmIIBank, TypographicQuotesStandOnlyInTheirPlaces)
{
    // Texts and explanations must match these sets exactly, while references may hold none at all.
    EXPECT_EQ(questions_where(text_of, has_typographic_quote), (std::set<int>{67, 70, 86, 122, 168, 176, 179, 198}));
    EXPECT_EQ(questions_where(explanation_of, has_typographic_quote), (std::set<int>{168, 203}));
    EXPECT_TRUE(questions_where(reference_of, has_typographic_quote).empty());
    std::set<int> in_answers;
    // Answers are gathered by question number, so several quoted answers of one question add that
    // question once.
    for_each_answer([&](int i, int, const QString& a) {
        if (has_typographic_quote(a))
            in_answers.insert(i);
    });
    EXPECT_EQ(in_answers, (std::set<int>{22, 23, 24, 27, 183}));
}

TEST_F(NnmIIBank, EnDashesByPlaceAndNeverInAFillInAnswer)
{
    const auto dashed = [](const QString& s) { return s.contains(QChar(kEnDash)); };
    // Texts and explanations are counted by question, but answers are counted by slot below, so
    // the 31 may come from fewer questions.
    EXPECT_EQ(questions_where(text_of, dashed).size(), 5u);
    EXPECT_EQ(questions_where(explanation_of, dashed).size(), 3u);
    int answers = 0;
    for_each_answer([&](int i, int k, const QString& a) {
        if (!dashed(a))
            return;
        ++answers;
        // Every dashed answer must belong to a question that is not fill-in, where typing an en
        // dash would be needed to match.
        EXPECT_FALSE(is_fill_in(question_table[i])) << "Q" << i << " slot " << k;
    });
    EXPECT_EQ(answers, 31);
}

TEST_F(NnmIIBank, OnlyTypographicQuotesAndEnDashesLeaveAscii)
{
    const auto other_unicode = [](const QString& s) {
        // Any character above 127 other than the two typographic double quotes, the apostrophe and
        // the en dash fails the text. Plain ASCII always passes.
        for (QChar c : s)
            if (c.unicode() > 127 && c != QChar(kLeftQuote) && c != QChar(kRightQuote) && c != QChar(kApostrophe)
                && c != QChar(kEnDash))
                return true;
        return false;
    };
    EXPECT_TRUE(questions_where(text_of, other_unicode).empty());
    EXPECT_TRUE(questions_where(explanation_of, other_unicode).empty());
    EXPECT_TRUE(questions_where(reference_of, other_unicode).empty());
    for_each_answer([&](int i, int k, const QString& a) { EXPECT_FALSE(other_unicode(a)) << "Q" << i << " slot " << k; });
}

TEST_F(NnmIIBank, FourAnswersBeginWithABlank)
{
    std::set<std::pair<int, int>> leading;
    for_each_answer([&](int i, int k, const QString& a) {
        if (a.startsWith(u' '))
            leading.insert({i, k});
        // No answer may end in a blank, while a leading blank is allowed only at the four recorded
        // places.
        EXPECT_FALSE(a.endsWith(u' ')) << "Q" << i << " slot " << k;
    });
    EXPECT_EQ(leading, (std::set<std::pair<int, int>>{{43, 2}, {97, 4}, {124, 1}, {149, 1}}));
}

TEST_F(NnmIIBank, LineBreakIsTheOnlyTagAndAnswersHoldNone)
{
    // Outside "<br>" an angle bracket may stand only as &lt; or &gt;.
    const auto stray_bracket = [](QString s) {
        // Only the exact lowercase "<br>" is removed, so any other tag spelling, such as "<BR>",
        // still counts as a stray bracket.
        s.remove(QStringLiteral("<br>"));
        return s.contains(u'<') || s.contains(u'>');
    };
    EXPECT_TRUE(questions_where(text_of, stray_bracket).empty());
    EXPECT_TRUE(questions_where(explanation_of, stray_bracket).empty());
    bool entity_in_answer = false;
    for_each_answer([&](int i, int k, const QString& a) {
        EXPECT_FALSE(a.contains(u'<') || a.contains(u'>')) << "Q" << i << " slot " << k;
        entity_in_answer = entity_in_answer || a.contains(QStringLiteral("&lt;")) || a.contains(QStringLiteral("&gt;"));
    });
    // At least one answer must carry an escaped bracket, so the raw-bracket check on answers is
    // tested against data that does hold brackets.
    EXPECT_TRUE(entity_in_answer) << "the bank writes angle brackets of answers as entities";
}

TEST_F(NnmIIBank, FillInTextsAreSingleWords)
{
    for (int i = 1; i <= kQuestions; ++i) {
        const auto& r = question_table[i];
        if (!is_fill_in(r))
            continue;
        SCOPED_TRACE(i);
        // Q173 is the only fill-in question with two accepted texts. Every accepted text must be
        // non-empty and hold no blank.
        EXPECT_EQ(filled_answers(r), i == 173 ? 2 : 1);
        for (int k = 1; k <= filled_answers(r); ++k) {
            EXPECT_FALSE(r.answers[k].isEmpty());
            EXPECT_FALSE(r.answers[k].contains(u' ')) << r.answers[k].toStdString();
        }
    }
}

TEST_F(NnmIIBank, NoChoiceQuestionHasAllItsAnswersMarkedButTheOneAnswerQuestions)
{
    std::set<int> all_marked;
    for (int i = 1; i <= kQuestions; ++i) {
        const auto& r = question_table[i];
        if (is_fill_in(r))
            continue;
        int marks = 0;
        for (int k = 1; k <= kAnswerSlots; ++k)
            marks += r.correct_marks[k];
        // Marks are summed over slots 1..kAnswerSlots, and every choice question needs at least
        // one.
        EXPECT_GE(marks, 1) << "Q" << i;
        // A question is all-marked when its marks equal its filled answers, which only Q212 and
        // Q213 may be.
        if (marks == filled_answers(r))
            all_marked.insert(i);
    }
    EXPECT_EQ(all_marked, (std::set<int>{212, 213}));
}

TEST_F(NnmIIBank, ReferenceVariantsStandOnTheirQuestions)
{
    const QString title = QStringLiteral("HP OpenView NNM II Student Guide");
    // For "TITLE Page  [3-12]", group 3 is the title, group 4 holds the two blanks, group 5 is
    // "3-12" and group 6 is empty. A leading blank fills group 1, and a "[" before the title fills
    // group 2.
    const QRegularExpression manual(QStringLiteral("^( ?)(\\[?)(.+?) Page( +)\\[(\\d+-\\d+)(.*)\\]$"));
    const std::set<int> two_blanks{18, 37, 44, 59, 67, 75, 84, 94, 112, 122, 124, 178, 211};
    const std::set<int> three_blanks{104, 110};
    const std::set<int> leading_blank{52, 55, 59, 206};
    const std::set<int> own_lines{40, 53, 86};
    for (int i = 1; i <= kQuestions; ++i) {
        SCOPED_TRACE(i);
        const QString& ref = question_table[i].reference;
        ASSERT_FALSE(ref.isEmpty());
        const auto m = manual.match(ref);
        // These three questions use their own reference forms and only need to not read as the
        // manual line.
        if (own_lines.count(i)) {
            EXPECT_FALSE(m.hasMatch() && m.captured(3) == title) << ref.toStdString();
            continue;
        }
        ASSERT_TRUE(m.hasMatch()) << ref.toStdString();
        EXPECT_EQ(m.captured(3), title);
        EXPECT_EQ(m.captured(1).size(), leading_blank.count(i) ? 1 : 0);
        EXPECT_EQ(m.captured(2).size(), i == 45 ? 1 : 0);
        // Counts the blanks between "Page" and "[": three for two questions, two for thirteen, one
        // for the rest.
        const int blanks = three_blanks.count(i) ? 3 : two_blanks.count(i) ? 2 : 1;
        EXPECT_EQ(m.captured(4).size(), blanks);
        const QString rest = m.captured(6);
        // The rest inside the brackets is empty except for Q30 and Q43, which add a second range
        // with "thru", and Q10, which adds one with "&".
        if (i == 30 || i == 43)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^ thru \\d+-\\d+$")).match(rest).hasMatch()) << ref.toStdString();
        else if (i == 10)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^ & \\d+-\\d+$")).match(rest).hasMatch()) << ref.toStdString();
        else
            EXPECT_TRUE(rest.isEmpty()) << ref.toStdString();
    }
    // Each of the three own-line references gets its own shape check here.
    EXPECT_TRUE(question_table[40].reference.contains(QRegularExpression(QStringLiteral("\\w+\\(1M\\)$"))));
    EXPECT_TRUE(question_table[53].reference.contains(QRegularExpression(QStringLiteral("^HP .+, Edition \\d+, \\w+ \\d{4}$"))));
    EXPECT_TRUE(question_table[86].reference.startsWith(QStringLiteral("http://")));
}

TEST_F(NnmIIBank, OnlyTheReferenceOfQ86HoldsAWebAddress)
{
    const QRegularExpression web(QStringLiteral("(?i)(https?://|www\\.)"));
    const auto has_web = [&](const QString& s) { return web.match(s).hasMatch(); };
    EXPECT_TRUE(questions_where(text_of, has_web).empty());
    EXPECT_TRUE(questions_where(explanation_of, has_web).empty());
    EXPECT_EQ(questions_where(reference_of, has_web), std::set<int>{86});
    for_each_answer([&](int i, int k, const QString& a) { EXPECT_FALSE(has_web(a)) << "Q" << i << " slot " << k; });
}

TEST_F(NnmIIBank, QuestionTextsAreUniqueAndExplanationsShareOnlyInTheirGroups)
{
    std::map<QString, std::vector<int>> by_text, by_explanation;
    for (int i = 1; i <= kQuestions; ++i) {
        // Questions are grouped by exact text, each group listing its questions in ascending
        // order.
        by_text[question_table[i].question_text].push_back(i);
        by_explanation[question_table[i].explanation].push_back(i);
    }
    for (const auto& [text, questions] : by_text)
        EXPECT_EQ(questions.size(), 1u) << "Q" << questions.front() << " text recurs";
    std::set<std::vector<int>> shared;
    for (const auto& [text, questions] : by_explanation)
        if (questions.size() > 1)
            shared.insert(questions);
    // Most groups are neighbours, but Q81 and Q84 share across a gap. The comparison allows
    // exactly these groups and no others.
    const std::set<std::vector<int>> expected{
        {1, 2},     {13, 14},     {18, 19, 20, 21}, {35, 36},   {46, 47},   {55, 56},   {61, 62},
        {73, 74},   {81, 84},     {92, 93},         {100, 101, 102},        {115, 116}, {127, 128},
        {138, 139}, {153, 154},   {163, 164},       {185, 186}, {195, 196}, {210, 211, 212}};
    EXPECT_EQ(expected.size(), 19u);
    EXPECT_EQ(shared, expected);
}

// The bank clears entries 1..1000 only, keeps every sub_exam and sets no
// author: whatever a load does not own must come through unchanged.
TEST(NnmIIBankLoad, ClearsOnlyTheFirstThousandEntriesAndKeepsSubExams)
{
    reset_shared_state();
    // Entries are seeded inside the bank (5), past it but within the first thousand (214, 1000)
    // and past the thousand (1001, 1500, 2000).
    for (int i : {5, 214, 1000, 1001, 1500, 2000}) {
        auto& r = question_table[i];
        r.question_text = QStringLiteral("old text %1").arg(i);
        r.explanation = QStringLiteral("old explanation");
        r.question_kind = QStringLiteral("multi_answer");
        r.answers[2] = QStringLiteral("old answer");
        r.correct_marks[2] = 1;
        r.diagrams[1] = QStringLiteral("old.gif");
        r.exhibits[1] = QStringLiteral("old.txt");
        r.clue = QStringLiteral("old clue");
        r.reference = QStringLiteral("old reference");
        r.tutor_video = QStringLiteral("old clip");
        r.category = 4;
        r.sub_exam = QStringLiteral("part B");
    }
    test_header.author_email = QStringLiteral("kept@example.com");
    test_header.author_bio = QStringLiteral("kept bio");
    // Whole-record copies make the later comparison cover every field of the entries past 1000.
    const question_record before_1001 = question_table[1001];
    const question_record before_1500 = question_table[1500];
    const question_record before_2000 = question_table[2000];

    ASSERT_FALSE(HP_NNM_II_1::load_test_bank().has_value());

    EXPECT_EQ(question_table[1001], before_1001);
    EXPECT_EQ(question_table[1500], before_1500);
    EXPECT_EQ(question_table[2000], before_2000);
    for (int i : {5, 214, 1000})
        EXPECT_EQ(question_table[i].sub_exam, u"part B") << "entry " << i;
    // Past the bank but within 1..1000, text, explanation and kind stay, while answers, marks,
    // pictures, clue, reference and clip are cleared and the category becomes 1.
    for (int i : {214, 1000}) {
        SCOPED_TRACE(i);
        const auto& r = question_table[i];
        EXPECT_EQ(r.question_text, QStringLiteral("old text %1").arg(i));
        EXPECT_EQ(r.explanation, u"old explanation");
        EXPECT_EQ(r.question_kind, u"multi_answer");
        EXPECT_TRUE(r.answers[2].isEmpty());
        EXPECT_EQ(r.correct_marks[2], 0);
        EXPECT_TRUE(r.diagrams[1].isEmpty());
        EXPECT_TRUE(r.exhibits[1].isEmpty());
        EXPECT_TRUE(r.clue.isEmpty());
        EXPECT_TRUE(r.reference.isEmpty());
        EXPECT_TRUE(r.tutor_video.isEmpty());
        EXPECT_EQ(r.category, 1);
    }
    // Entry 5 lies inside the bank, so the load replaces its text.
    EXPECT_NE(question_table[5].question_text, u"old text 5");
    EXPECT_EQ(test_header.author_email, u"kept@example.com");
    EXPECT_EQ(test_header.author_bio, u"kept bio");
    // Resetting at the end keeps the seeded values out of later tests.
    reset_shared_state();
}

TEST(NnmIIBankLoad, ASecondLoadGivesTheSameRecords)
{
    reset_shared_state();
    ASSERT_FALSE(HP_NNM_II_1::load_test_bank().has_value());
    const auto first_table = question_table;
    const auto first_categories = category_table;
    const auto first_header = test_header;
    // A wrong count between the loads shows that the second load sets question_count itself.
    question_count = 7;
    ASSERT_FALSE(HP_NNM_II_1::load_test_bank().has_value());
    EXPECT_EQ(question_count, kQuestions);
    // Whole tables and the header are compared, so a repeated load may neither keep stale records
    // nor add any.
    EXPECT_TRUE(question_table == first_table);
    EXPECT_TRUE(category_table == first_categories);
    EXPECT_TRUE(test_header == first_header);
    reset_shared_state();
}

// The chain has 31 links; the last fills Q210..Q213 and only then sets the
// count, so a load stopped in that link leaves the earlier count.
TEST(NnmIIBankLoad, TheLastOfThirtyOneLinksFillsQ210ToQ213AndSetsTheCount)
{
    EXPECT_EQ(banks::link_count(kQuestions), 31);
    EXPECT_EQ(banks::first_of_link(31), 210);
    EXPECT_EQ(banks::last_of_link(31, kQuestions), 213);
    reset_shared_state();
    question_count = 42;
    // The hook fails link 31 of this module only, and it is cleared right after the load so that
    // later calls run normally.
    banks::set_link_fault([](QStringView module, int link) { return module == u"HP_NNM_II_1" && link == 31; });
    EXPECT_TRUE(HP_NNM_II_1::load_test_bank().has_value());
    banks::set_link_fault({});
    EXPECT_EQ(question_count, 42);
    // Q209 ends link 30 and is filled, while Q210 opens link 31 and is still empty.
    EXPECT_FALSE(question_table[209].question_text.isEmpty());
    EXPECT_TRUE(question_table[210].question_text.isEmpty());
    // Running the last link by hand completes the bank and only then sets the count to 213.
    ASSERT_FALSE(HP_NNM_II_1::add_questions_31().has_value());
    EXPECT_EQ(question_count, kQuestions);
    EXPECT_FALSE(question_table[213].question_text.isEmpty());
    reset_shared_state();
}

}  // namespace
