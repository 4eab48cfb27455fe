// The HP-UX practice test (test id 70123): facts of its texts, its picture
// and its load that the shape file cannot state.

#include "HP_UX_1.h"
#include "model/question_record.h"
#include "model/run_state.h"
#include "support/bank_facts.h"
#include "support/test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <set>
#include <vector>

using namespace tamsel;
using namespace tamsel::testing;

namespace {

// The bank fills slots 1 to 248. Every loop below runs from 1 to kQuestions inclusive, so slot 0
// of question_table is never read.
constexpr int kQuestions = 248;

// True for a straight double or single quote anywhere in s. Typographic quote characters do not
// count.
bool has_quote(const QString& s) { return s.contains(u'"') || s.contains(u'\''); }


// Each test starts from the state that shared_state_test::SetUp leaves and then loads the bank, so
// each test reads a freshly loaded table.
class HpUxBank : public tamsel::testing::shared_state_test {
protected:
    void SetUp() override
    {
        shared_state_test::SetUp();
        // load_test_bank signals failure with a non-empty optional, so an empty result means the
        // load worked. The ASSERT stops the test before any table read if it failed.
        ASSERT_FALSE(HP_UX_1::load_test_bank().has_value());
        ASSERT_EQ(question_count, kQuestions);
    }

    // Calls visit(question, slot, text) for each non-empty answer of questions 1 to 248. Empty
    // trailing slots are skipped, so they never reach the check.
    template <typename Visit>
    static void for_each_answer(Visit visit)
    {
        for (int i = 1; i <= kQuestions; ++i)
            for (int k = 1; k <= kAnswerSlots; ++k)
                if (!question_table[i].answers[k].isEmpty())
                    visit(i, k, question_table[i].answers[k]);
    }
};

TEST_F(HpUxBank, QuoteCharactersStandInTwoTextsAndFiveExplanations)
{
    // The expected value is the exact set of question numbers, not a count, so a quote added or
    // lost on any other question fails the test.
    EXPECT_EQ(questions_where(text_of, has_quote), (std::set<int>{180, 242}));
    EXPECT_EQ(questions_where(explanation_of, has_quote), (std::set<int>{61, 147, 180, 213, 242}));
}

TEST_F(HpUxBank, FourReferencesWordThePrefixDifferentlyButStillNameManualPages)
{
    const QString prefix = QStringLiteral("HP-UX man page: ");
    // Matches a page name followed by a one-digit section, which may carry one capital letter, as
    // in "mount(1M)".
    const QRegularExpression page(QStringLiteral("[A-Za-z0-9_.-]+\\([1-9][A-Z]?\\)"));
    // Empty references are left out, so questions without a reference are not counted as a
    // different wording.
    const auto other_wording = [&](const QString& r) { return !r.isEmpty() && !r.startsWith(prefix); };
    EXPECT_EQ(questions_where(reference_of, other_wording), (std::set<int>{40, 133, 192, 227}));
    for (int i : {40, 133, 192, 227}) {
        const QString& r = question_table[i].reference;
        SCOPED_TRACE(r.toStdString());
        // These four differ only after "HP-UX man". They still contain a page somewhere, though
        // not necessarily right after the full prefix.
        EXPECT_TRUE(r.startsWith(QStringLiteral("HP-UX man")));
        EXPECT_TRUE(page.match(r).hasMatch());
    }
    // The regular lines name a page right after the prefix.
    for (int i = 1; i <= kQuestions; ++i) {
        const QString& r = question_table[i].reference;
        if (r.startsWith(prefix)) {
            // An offset of 0 means the page name begins right after the prefix. A page further
            // along gives a larger offset, and no match gives -1.
            EXPECT_EQ(page.match(r.mid(prefix.size())).capturedStart(), 0) << "Q" << i;
        }
    }
}

TEST_F(HpUxBank, TheDiagramOfQuestion24IsAGifOfTheDataFolder)
{
    ASSERT_EQ(question_table[24].diagrams[1], QStringLiteral("1-23.gif"));
    // The macro is joined as a string literal, so the picture is read from the source tree and not
    // from the build folder.
    QFile picture(QStringLiteral(TAMSEL_SOURCE_DIR "/data/kv/") + question_table[24].diagrams[1]);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << "data/kv/1-23.gif is missing";
    // Ten bytes cover the six-byte GIF signature and the logical screen width and height that
    // follow it.
    const QByteArray head = picture.read(10);
    ASSERT_EQ(head.size(), 10);
    EXPECT_TRUE(head.startsWith("GIF87a") || head.startsWith("GIF89a"));
    // GIF stores the screen size little-endian: bytes 0x20 and 0x01 give 0x20 | 0x01<<8 = 288.
    const int width = static_cast<unsigned char>(head[6]) | static_cast<unsigned char>(head[7]) << 8;
    const int height = static_cast<unsigned char>(head[8]) | static_cast<unsigned char>(head[9]) << 8;
    EXPECT_GT(width, 100);
    EXPECT_GT(height, 100);
    // The question asks about the disks that the picture shows.
    EXPECT_TRUE(question_table[24].question_text.contains(QStringLiteral("diagram")));
}

TEST_F(HpUxBank, AngleBracketsAreEntitiesAndTheLineBreakIsTheOnlyTag)
{
    // The line break tag is removed first, so any '<' or '>' that remains is a bracket not written
    // as an entity.
    const auto stray_bracket = [](QString s) {
        s.remove(QStringLiteral("<br>"));
        return s.contains(u'<') || s.contains(u'>');
    };
    const auto entity = [](const QString& s) {
        return s.contains(QStringLiteral("&lt;")) || s.contains(QStringLiteral("&gt;"));
    };
    EXPECT_TRUE(questions_where(text_of, stray_bracket).empty());
    EXPECT_TRUE(questions_where(explanation_of, stray_bracket).empty());
    // Shows that brackets do occur as entities, so an empty stray_bracket result does not simply
    // mean that no brackets were ever present.
    EXPECT_FALSE(questions_where(explanation_of, entity).empty());
    EXPECT_FALSE(questions_where(text_of, [](const QString& s) { return s.contains(QStringLiteral("<br>")); }).empty());
    bool entity_in_answer = false;
    for_each_answer([&](int i, int k, const QString& a) {
        EXPECT_FALSE(a.contains(u'<') || a.contains(u'>')) << "Q" << i << " slot " << k;
        entity_in_answer = entity_in_answer || entity(a);
    });
    EXPECT_TRUE(entity_in_answer);
}

TEST_F(HpUxBank, FillInQuestionsMarkEveryAcceptedAnswerAndNothingElse)
{
    int checked = 0;
    for (int i = 1; i <= kQuestions; ++i) {
        const auto& r = question_table[i];
        // Only fill-in questions are checked. Other kinds mark their slots freely.
        if (r.question_kind != u"fill_in_the_blank")
            continue;
        SCOPED_TRACE(i);
        ++checked;
        // Slots 1 to filled must be marked 1 and all higher slots 0. Question 156 accepts three
        // answers, so its marks read 1, 1, 1, 0, and so on.
        const int filled = filled_answers(r);
        ASSERT_GE(filled, 1);
        for (int k = 1; k <= kAnswerSlots; ++k)
            EXPECT_EQ(r.correct_marks[k], k <= filled ? 1 : 0) << "slot " << k;
    }
    EXPECT_EQ(checked, 11);
    EXPECT_EQ(filled_answers(question_table[156]), 3);
}

TEST_F(HpUxBank, BiographyBreaksFallInsideWords)
{
    const QString& bio = test_header.author_bio;
    // The size counts each CR and each LF as one character, so the six breaks use 12 of the 395.
    EXPECT_EQ(bio.size(), 395);
    EXPECT_FALSE(bio.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(bio.count(QStringLiteral("\r\n")), 6);
    // Counting CR and LF separately, 6 each, rules out a lone CR or LF beside the six pairs.
    EXPECT_EQ(bio.count(u'\r'), 6);
    EXPECT_EQ(bio.count(u'\n'), 6);
    // Searching from at + 2 moves past the pair just found. The loop ends when indexOf returns -1.
    for (qsizetype at = bio.indexOf(QStringLiteral("\r\n")); at >= 0; at = bio.indexOf(QStringLiteral("\r\n"), at + 2)) {
        ASSERT_GT(at, 0);
        ASSERT_LT(at + 2, bio.size());
        // A letter on both sides means each break splits a word rather than standing between
        // words.
        EXPECT_TRUE(bio[at - 1].isLetter() && bio[at + 2].isLetter()) << "break at " << at;
    }
    EXPECT_EQ(test_header.author_email.size(), 16);
    EXPECT_TRUE(test_header.author_email.contains(u'@'));
}

// A second load (the chooser loads the bank again) leaves the same records,
// and entries above the bank keep their texts while their slots are cleared.
TEST_F(HpUxBank, ASecondLoadGivesTheSameRecordsAndKeepsTextsAboveTheBank)
{
    // begin()+1 skips slot 0. The records are copied, so the comparison after the reload is not
    // against the table that the reload rewrites.
    const std::vector<question_record> first(question_table.begin() + 1, question_table.begin() + kQuestions + 1);
    const auto header = test_header;
    const auto categories = category_table;

    // Slot 249 lies just above the bank and 2000 far above it, while question 17's sixth slot lies
    // inside the bank. All three must be handled by the reload.
    question_table[249].question_text = QStringLiteral("left from before");
    question_table[249].explanation = QStringLiteral("old explanation");
    question_table[249].question_kind = QStringLiteral("multi_answer");
    question_table[249].answers[2] = QStringLiteral("old answer");
    question_table[249].correct_marks[2] = 1;
    question_table[249].category = 5;
    question_table[2000].reference = QStringLiteral("old reference");
    question_table[17].answers[6] = QStringLiteral("stale sixth answer");

    ASSERT_FALSE(HP_UX_1::load_test_bank().has_value());
    EXPECT_EQ(question_count, kQuestions);
    EXPECT_EQ(question_count % 4, 0) << "the four quizzes must hold 62 questions each";
    for (int i = 1; i <= kQuestions; ++i)
        EXPECT_TRUE(question_table[i] == first[static_cast<std::size_t>(i - 1)]) << "Q" << i;
    EXPECT_TRUE(test_header == header);
    EXPECT_TRUE(category_table == categories);

    const auto& above = question_table[249];
    EXPECT_EQ(above.question_text, QStringLiteral("left from before"));
    EXPECT_EQ(above.explanation, QStringLiteral("old explanation"));
    EXPECT_EQ(above.question_kind, QStringLiteral("multi_answer"));
    EXPECT_TRUE(above.answers[2].isEmpty());
    EXPECT_EQ(above.correct_marks[2], 0);
    // The reload clears the answers and marks above the bank and resets the category to 1, but the
    // text, explanation and kind stay as written.
    EXPECT_EQ(above.category, 1);
    EXPECT_TRUE(question_table[2000].reference.isEmpty());
}

}  // namespace
