// The NNM I for NT practice test (test id 70228): facts of its texts and of
// its load that the shape file cannot state.

#include "HP_NNM_I_1.h"
#include "banks/bank_loader.h"
#include "model/question_record.h"
#include "model/run_state.h"
#include "support/bank_facts.h"
#include "support/test_support.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace tamsel;
using namespace tamsel::testing;

namespace {

constexpr int kQuestions = 229;
constexpr char16_t kLeftQuote = u'\u201C';
constexpr char16_t kRightQuote = u'\u201D';
const QString kManual = QStringLiteral("HP OpenView Network Node Manager I for NT Student Guide");


// Every filled answer slot of the bank that passes `test`, as (question, slot).
template <typename Test>
std::set<std::pair<int, int>> answers_where(Test test)
{
    // Slot 0 and empty slots never reach test, and the places come back ordered by question, then
    // slot.
    std::set<std::pair<int, int>> out;
    for (int i = 1; i <= kQuestions; ++i)
        for (int k = 1; k <= kAnswerSlots; ++k)
            if (!question_table[i].answers[k].isEmpty() && test(question_table[i].answers[k]))
                out.insert({i, k});
    return out;
}

// Collapses (question, slot) places to their question numbers, so 24 quoted answers can reduce to
// 6 questions.
std::set<int> questions_of(const std::set<std::pair<int, int>>& places)
{
    std::set<int> out;
    for (const auto& place : places)
        out.insert(place.first);
    return out;
}

// An address the answer page would offer as a link: a scheme, any case.
bool has_web_address(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("(?i)\\bhttps?://"));
    return re.match(s).hasMatch();
}

class NnmIBank : public tamsel::testing::shared_state_test {
protected:
    void SetUp() override
    {
        shared_state_test::SetUp();
        // has_value() means the load failed, so each test starts with all 229 questions loaded or
        // stops.
        ASSERT_FALSE(HP_NNM_I_1::load_test_bank().has_value());
        ASSERT_EQ(question_count, kQuestions);
    }
};

TEST_F(NnmIBank, StraightQuotesStandInFourteenQuestionTextsOrExplanations)
{
    const auto quoted = [](const QString& s) { return s.contains(u'"'); };
    const auto texts = questions_where(text_of, quoted);
    const auto explanations = questions_where(explanation_of, quoted);
    EXPECT_EQ(texts.size() + explanations.size(), 14u);
    // No question holds them in both, so 14 texts are also 14 questions.
    std::set<int> both;
    for (int i : texts)
        if (explanations.count(i))
            both.insert(i);
    EXPECT_TRUE(both.empty());
    // Clues and references must hold no straight quote at all.
    EXPECT_TRUE(questions_where(clue_of, quoted).empty());
    EXPECT_TRUE(questions_where(reference_of, quoted).empty());
}

TEST_F(NnmIBank, StraightQuotesStandInTwentyFourAnswersOfSixQuestions)
{
    const auto quoted_answers = answers_where([](const QString& a) { return a.contains(u'"'); });
    EXPECT_EQ(quoted_answers.size(), 24u);
    EXPECT_EQ(questions_of(quoted_answers).size(), 6u);
}

TEST_F(NnmIBank, TypographicQuotesStandOnlyInTheTextsOfQ208AndQ209)
{
    const auto typographic = [](const QString& s) {
        return s.contains(QChar(kLeftQuote)) || s.contains(QChar(kRightQuote));
    };
    EXPECT_EQ(questions_where(text_of, typographic), (std::set<int>{208, 209}));
    for (int i : {208, 209}) {
        // Each of the two texts must hold both a left and a right quote, not just one of them.
        EXPECT_TRUE(question_table[i].question_text.contains(QChar(kLeftQuote))) << "Q" << i;
        EXPECT_TRUE(question_table[i].question_text.contains(QChar(kRightQuote))) << "Q" << i;
    }
    const auto beyond_ascii = [](const QString& s) {
        for (QChar c : s)
            if (c.unicode() > 127)
                return true;
        return false;
    };
    const auto other_than_quotes = [](const QString& s) {
        for (QChar c : s)
            if (c.unicode() > 127 && c != QChar(kLeftQuote) && c != QChar(kRightQuote))
                return true;
        return false;
    };
    // Texts may go beyond ASCII only with the two typographic quotes, and explanations, clues,
    // references and answers may not go beyond it at all.
    EXPECT_TRUE(questions_where(text_of, other_than_quotes).empty());
    EXPECT_TRUE(questions_where(explanation_of, beyond_ascii).empty());
    EXPECT_TRUE(questions_where(clue_of, beyond_ascii).empty());
    EXPECT_TRUE(questions_where(reference_of, beyond_ascii).empty());
    EXPECT_TRUE(answers_where(beyond_ascii).empty());
}

TEST_F(NnmIBank, LineBreakIsTheOnlyTagAndAnswersHoldNone)
{
    const auto stray_bracket = [](QString s) {
        s.remove(QStringLiteral("<br>"));
        return s.contains(u'<') || s.contains(u'>');
    };
    EXPECT_TRUE(questions_where(text_of, stray_bracket).empty());
    EXPECT_TRUE(questions_where(explanation_of, stray_bracket).empty());
    // The line-break tag is not removed before the answer check, so an answer may hold no angle
    // bracket of any kind.
    EXPECT_TRUE(answers_where([](const QString& a) { return a.contains(u'<') || a.contains(u'>'); }).empty());
    // Angle brackets that belong to a text stand as entities, in answers too.
    const auto entity = [](const QString& s) {
        return s.contains(QStringLiteral("&gt;")) || s.contains(QStringLiteral("&lt;"));
    };
    // Both checks need at least one entity, so the raw-bracket checks above are tested on data
    // that does hold brackets to escape.
    EXPECT_FALSE(questions_where(text_of, entity).empty());
    EXPECT_FALSE(answers_where(entity).empty());
}

TEST_F(NnmIBank, WebAddressesStandInThreeExplanationsAndThreeAnswersOfQ213)
{
    EXPECT_EQ(questions_where(explanation_of, has_web_address), (std::set<int>{39, 40, 104}));
    // All three web answers sit in slots 1..3 of Q213, and no other answer holds a scheme.
    EXPECT_EQ(answers_where(has_web_address), (std::set<std::pair<int, int>>{{213, 1}, {213, 2}, {213, 3}}));
    EXPECT_TRUE(questions_where(text_of, has_web_address).empty());
    EXPECT_TRUE(questions_where(reference_of, has_web_address).empty());
    EXPECT_TRUE(questions_where(clue_of, has_web_address).empty());

    // Q104 writes the scheme with a capital letter; the others in small letters.
    EXPECT_TRUE(question_table[104].explanation.contains(QStringLiteral("Http://")));
    // The lowercase form must be absent from Q104, so its capitalised scheme is what
    // has_web_address must catch.
    EXPECT_FALSE(question_table[104].explanation.contains(QStringLiteral("http://")));
    for (int i : {39, 40})
        EXPECT_TRUE(question_table[i].explanation.contains(QStringLiteral("http://"))) << "Q" << i;
}

TEST_F(NnmIBank, Q29NamesAWebHostWithoutAScheme)
{
    const QString& explanation = question_table[29].explanation;
    EXPECT_TRUE(explanation.contains(QRegularExpression(QStringLiteral("\\b[a-z]+(\\.[a-z]+)+\\.com\\b"))));
    EXPECT_FALSE(explanation.contains(QStringLiteral("://")));
    EXPECT_FALSE(has_web_address(explanation));
    EXPECT_FALSE(explanation.contains(QStringLiteral("www."), Qt::CaseInsensitive));
}

TEST_F(NnmIBank, TwoQuestionTextsRecurWithDifferentAnswers)
{
    std::map<QString, std::vector<int>> by_text;
    for (int i = 1; i <= kQuestions; ++i)
        by_text[question_table[i].question_text].push_back(i);
    std::set<std::vector<int>> recurring;
    for (const auto& [text, questions] : by_text)
        if (questions.size() > 1)
            recurring.insert(questions);
    // Exactly two texts recur: one shared by Q136 and Q137, and one by Q175, Q176 and Q210.
    EXPECT_EQ(recurring, (std::set<std::vector<int>>{{136, 137}, {175, 176, 210}}));
    for (const auto& group : recurring) {
        std::set<std::vector<QString>> answer_sets;
        for (int i : group)
            answer_sets.insert(std::vector<QString>(question_table[i].answers.begin(), question_table[i].answers.end()));
        EXPECT_EQ(answer_sets.size(), group.size()) << "Q" << group.front() << " repeats its answers";
    }
}

TEST_F(NnmIBank, TwentyFiveRunsOfNeighboursShareAnExplanationAndNoOtherSharing)
{
    // Maximal runs of neighbouring questions with one explanation text.
    std::vector<std::pair<int, int>> runs;
    // Each pass extends last while the next explanation equals the first of the run, then jumps
    // past it. For explanations A, A, B, C, C, C, the runs are (1, 2) and (4, 6), and B forms
    // none.
    for (int i = 1; i <= kQuestions;) {
        int last = i;
        while (last < kQuestions && question_table[last + 1].explanation == question_table[i].explanation)
            ++last;
        if (last > i)
            runs.push_back({i, last});
        i = last + 1;
    }
    EXPECT_EQ(runs.size(), 25u);
    EXPECT_NE(std::find(runs.begin(), runs.end(), std::make_pair(73, 76)), runs.end());
    // An explanation text is never repeated away from its run.
    std::map<QString, std::vector<int>> by_explanation;
    for (int i = 1; i <= kQuestions; ++i)
        by_explanation[question_table[i].explanation].push_back(i);
    // Indices are pushed in ascending order, so a text used by 73, 74, 75 and 76 passes (76 - 73 +
    // 1 = 4), while one used by 73 and 80 fails.
    for (const auto& [text, questions] : by_explanation)
        EXPECT_EQ(questions.back() - questions.front() + 1, static_cast<int>(questions.size()))
            << "Q" << questions.front() << " shares its explanation beyond its neighbours";
}

TEST_F(NnmIBank, ReferencesNameTheCourseManualAndAPage)
{
    // The title ends with a period, two blanks and "Page ". The greedy first group takes
    // everything before the last such separator.
    const QRegularExpression line(QStringLiteral("^(.+)\\.  Page (.+)$"));
    const QRegularExpression plain_page(QStringLiteral("^\\d{1,2}-\\d{1,3}$"));
    // Six questions use a page form other than chapter-page: a slash, two hyphens, two pages of
    // one chapter through the back-reference, or an appendix letter.
    const std::map<int, QRegularExpression> special{
        {81, QRegularExpression(QStringLiteral("^\\d+-\\d+/\\d+$"))},
        {92, QRegularExpression(QStringLiteral("^\\d+-\\d+-\\d+$"))},
        {112, QRegularExpression(QStringLiteral("^(\\d+)-\\d+ & \\1-\\d+$"))},
        {202, QRegularExpression(QStringLiteral("^A-\\d+$"))},
        {203, QRegularExpression(QStringLiteral("^A-\\d+$"))},
        {204, QRegularExpression(QStringLiteral("^B-\\d+$"))},
    };
    for (int i = 1; i <= kQuestions; ++i) {
        SCOPED_TRACE(i);
        const QString& ref = question_table[i].reference;
        // Q229 is the only question whose reference is empty.
        if (i == 229) {
            EXPECT_TRUE(ref.isEmpty());
            continue;
        }
        const auto m = line.match(ref);
        ASSERT_TRUE(m.hasMatch()) << ref.toStdString();
        EXPECT_EQ(m.captured(1), kManual);
        const QString page = m.captured(2);
        const auto it = special.find(i);
        const QRegularExpression& form = it == special.end() ? plain_page : it->second;
        EXPECT_TRUE(form.match(page).hasMatch()) << ref.toStdString();
    }
}

TEST_F(NnmIBank, FillInQuestionsHoldTheirAcceptedTexts)
{
    std::set<int> several_words;
    for (int i = 1; i <= kQuestions; ++i) {
        const auto& r = question_table[i];
        if (!is_fill_in(r))
            continue;
        SCOPED_TRACE(i);
        // Q161 holds three accepted texts and every other fill-in question one. On any fill-in
        // question, only slot 1 is marked.
        EXPECT_EQ(filled_answers(r), i == 161 ? 3 : 1);
        EXPECT_EQ(marked_slots(r), std::vector<int>{1});
        // Slot 1 is trimmed first, so an outer blank does not make one word count as several.
        if (r.answers[1].trimmed().contains(u' '))
            several_words.insert(i);
    }
    EXPECT_EQ(several_words, (std::set<int>{7, 52}));
}

TEST_F(NnmIBank, OnlyQ201HasAllItsAnswersMarkedAndOnlyQ229None)
{
    std::set<int> all_marked, none_marked;
    for (int i = 1; i <= kQuestions; ++i) {
        const auto& r = question_table[i];
        if (is_fill_in(r))
            continue;
        const auto marks = marked_slots(r);
        // A choice question with no mark goes to none_marked and is never also tested for
        // all-marked.
        if (marks.empty())
            none_marked.insert(i);
        else if (static_cast<int>(marks.size()) == filled_answers(r))
            all_marked.insert(i);
    }
    EXPECT_EQ(all_marked, std::set<int>{201});
    EXPECT_EQ(none_marked, std::set<int>{229});
}

// The bank clears entries 1..1000 only, keeps every sub_exam and sets no
// author: whatever a load does not own must come through unchanged.
TEST(NnmIBankLoad, ClearsOnlyTheFirstThousandEntriesAndKeepsEverySubExam)
{
    reset_shared_state();
    // Every entry 1..2000 is seeded with every slot filled and marked. sub_exam alternates between
    // "part A" on odd entries and "part B" on even ones, so a load that rewrote it would show.
    for (int i = 1; i <= kMaxQuestions; ++i) {
        auto& r = question_table[i];
        r.question_text = QStringLiteral("old text %1").arg(i);
        r.explanation = QStringLiteral("old explanation");
        r.question_kind = QStringLiteral("multi_answer");
        for (int k = 1; k <= kAnswerSlots; ++k) {
            r.answers[k] = QStringLiteral("old answer");
            r.correct_marks[k] = 1;
        }
        for (int k = 1; k <= kPictureSlots; ++k) {
            r.diagrams[k] = QStringLiteral("old.gif");
            r.exhibits[k] = QStringLiteral("old.txt");
        }
        r.clue = QStringLiteral("old clue");
        r.reference = QStringLiteral("old reference");
        r.tutor_video = QStringLiteral("old clip");
        r.category = 4;
        r.sub_exam = QStringLiteral("part %1").arg(i % 2 ? u'A' : u'B');
        r.quiz_number = 3;
    }
    test_header.author_email = QStringLiteral("kept@example.com");
    test_header.author_bio = QStringLiteral("kept bio");
    // A full copy of the table is the reference for what the load may change.
    const question_table_type before = question_table;

    ASSERT_FALSE(HP_NNM_I_1::load_test_bank().has_value());

    for (int i = 1; i <= kMaxQuestions; ++i)
        ASSERT_EQ(question_table[i].sub_exam, before[i].sub_exam) << "entry " << i;
    for (int i = 1001; i <= kMaxQuestions; ++i)
        ASSERT_EQ(question_table[i], before[i]) << "entry " << i;
    // Entries 230..1000 keep text, explanation, kind and quiz_number, but lose answers, marks,
    // pictures, clue, reference and clip, and their category becomes 1.
    for (int i = kQuestions + 1; i <= 1000; ++i) {
        SCOPED_TRACE(i);
        const auto& r = question_table[i];
        ASSERT_EQ(r.question_text, before[i].question_text);
        ASSERT_EQ(r.explanation, before[i].explanation);
        ASSERT_EQ(r.question_kind, before[i].question_kind);
        ASSERT_EQ(r.quiz_number, 3);
        for (int k = 1; k <= kAnswerSlots; ++k) {
            ASSERT_TRUE(r.answers[k].isEmpty());
            ASSERT_EQ(r.correct_marks[k], 0);
        }
        for (int k = 1; k <= kPictureSlots; ++k) {
            ASSERT_TRUE(r.diagrams[k].isEmpty());
            ASSERT_TRUE(r.exhibits[k].isEmpty());
        }
        ASSERT_TRUE(r.clue.isEmpty());
        ASSERT_TRUE(r.reference.isEmpty());
        ASSERT_TRUE(r.tutor_video.isEmpty());
        ASSERT_EQ(r.category, 1);
    }
    // Questions of the bank replace what was there, except their sub_exam.
    EXPECT_NE(question_table[1].question_text, before[1].question_text);
    // Q229's empty reference and zero marks come from the bank and replace the seeded "old
    // reference" and marks of 1.
    EXPECT_EQ(question_table[229].reference, QString());
    for (int k = 1; k <= kAnswerSlots; ++k)
        EXPECT_EQ(question_table[229].correct_marks[k], 0) << "slot " << k;
    EXPECT_EQ(test_header.author_email, u"kept@example.com");
    EXPECT_EQ(test_header.author_bio, u"kept bio");
    reset_shared_state();
}

TEST(NnmIBankLoad, AtProgramStartTheAuthorStaysEmpty)
{
    reset_shared_state();
    ASSERT_FALSE(HP_NNM_I_1::load_test_bank().has_value());
    // From a reset state, the load sets the test id but leaves both author fields empty.
    EXPECT_TRUE(test_header.author_email.isEmpty());
    EXPECT_TRUE(test_header.author_bio.isEmpty());
    EXPECT_EQ(test_header.test_id, u"70228");
    reset_shared_state();
}

TEST(NnmIBankLoad, ASecondLoadGivesTheSameRecords)
{
    reset_shared_state();
    ASSERT_FALSE(HP_NNM_I_1::load_test_bank().has_value());
    const auto first_table = question_table;
    const auto first_categories = category_table;
    const auto first_header = test_header;
    question_count = 228;  // as start-up leaves it after rounding down
    ASSERT_FALSE(HP_NNM_I_1::load_test_bank().has_value());
    EXPECT_EQ(question_count, kQuestions);
    EXPECT_TRUE(question_table == first_table);
    EXPECT_TRUE(category_table == first_categories);
    EXPECT_TRUE(test_header == first_header);
    reset_shared_state();
}

// The chain has 33 links; the last fills Q224..Q229 and only then sets the
// count, so a load stopped in that link leaves the earlier count.
TEST(NnmIBankLoad, TheLastOfThirtyThreeLinksFillsQ224ToQ229AndSetsTheCount)
{
    EXPECT_EQ(banks::link_count(kQuestions), 33);
    EXPECT_EQ(banks::first_of_link(33), 224);
    EXPECT_EQ(banks::last_of_link(33, kQuestions), 229);
    reset_shared_state();
    question_count = 42;
    // Only link 33 of this module fails, and the hook is cleared right after so that the direct
    // call below runs.
    banks::set_link_fault([](QStringView module, int link) { return module == u"HP_NNM_I_1" && link == 33; });
    EXPECT_TRUE(HP_NNM_I_1::load_test_bank().has_value());
    banks::set_link_fault({});
    EXPECT_EQ(question_count, 42);
    // Q223 closes link 32 and is filled, while Q224 opens link 33 and is still empty.
    EXPECT_FALSE(question_table[223].question_text.isEmpty());
    EXPECT_TRUE(question_table[224].question_text.isEmpty());
    // Running the last link by hand fills Q224..Q229 and then sets the count to 229.
    ASSERT_FALSE(HP_NNM_I_1::add_questions_33().has_value());
    EXPECT_EQ(question_count, kQuestions);
    EXPECT_FALSE(question_table[229].question_text.isEmpty());
    reset_shared_state();
}

}  // namespace
