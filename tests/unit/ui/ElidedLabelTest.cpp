#include "ui/ElidedLabel.h"

#include "ui/UiStyle.h"

#include <QFontMetricsF>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

// What a label reports about its text, to hold against a label that never had another one.
struct Answers {
    QSize sizeHint;
    QSize minimumSizeHint;
    int heightAt120 = 0;
    bool elidedAt60 = false;
};

Answers answersOf(ElidedLabel& label)
{
    Answers answers{.sizeHint = label.sizeHint(), .minimumSizeHint = label.minimumSizeHint(),
                    .heightAt120 = label.heightForWidth(120)};
    label.resize(60, label.sizeHint().height());
    answers.elidedAt60 = label.isElided();
    return answers;
}

} // namespace

// The label keeps what it measured; every way its text, font, line limit or elide mode can
// change must still give the answers a fresh label gives, at once and without a show or a
// resize in between.
TEST(ElidedLabelTest, AnswersFollowEveryChangeOfTextFontAndLineRules)
{
    const QString shortText = QStringLiteral("USB");
    const QString longText = QStringLiteral("A volume with a rather long name that wraps");
    const QFont small = UiStyle::font(10);
    const QFont large = UiStyle::font(18, QFont::DemiBold);
    struct Case {
        const char* what;
        int maxLines;
        std::function<void(ElidedLabel&)> change;
        QString text;
        QFont font;
        int maxLinesAfter = -1; // -1: as before
        Qt::TextElideMode elideAfter = Qt::ElideRight;
    };
    const Case cases[] = {
        {"setTextIfChanged", 1, [&](ElidedLabel& l) { l.setTextIfChanged(longText); }, longText, small},
        {"QLabel::setText", 1, [&](ElidedLabel& l) { l.setText(longText); }, longText, small},
        {"setTextStyle", 1, [&](ElidedLabel& l) { l.setTextStyle(large, UiTint::primary); }, shortText, large},
        {"QWidget::setFont", 1, [&](ElidedLabel& l) { l.setFont(large); }, shortText, large},
        {"wrapping, new text", 0, [&](ElidedLabel& l) { l.setText(longText); }, longText, small},
        {"two lines, new font", 2,
         [&](ElidedLabel& l) {
             l.setText(longText);
             l.setFont(large);
         },
         longText, large},
        {"line limit", 0,
         [&](ElidedLabel& l) {
             l.setText(longText);
             l.heightForWidth(120);
             l.setMaxLines(1);
         },
         longText, small, 1},
        {"elide mode", 1,
         [&](ElidedLabel& l) {
             l.setText(longText);
             l.resize(60, 20);
             l.isElided();
             l.setElideMode(Qt::ElideNone);
         },
         longText, small, 1, Qt::ElideNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElidedLabel label;
        label.setMaxLines(c.maxLines);
        label.setTextStyle(small, UiTint::primary);
        label.setText(shortText);
        answersOf(label); // measured once with the old text and font
        c.change(label);

        ElidedLabel fresh;
        fresh.setMaxLines(c.maxLinesAfter < 0 ? c.maxLines : c.maxLinesAfter);
        fresh.setElideMode(c.elideAfter);
        fresh.setTextStyle(c.font, UiTint::primary);
        fresh.setText(c.text);
        const Answers kept = answersOf(label);
        const Answers expected = answersOf(fresh);
        EXPECT_EQ(kept.sizeHint, expected.sizeHint);
        EXPECT_EQ(kept.minimumSizeHint, expected.minimumSizeHint);
        EXPECT_EQ(kept.heightAt120, expected.heightAt120);
        EXPECT_EQ(kept.elidedAt60, expected.elidedAt60);
    }
}

// A label measures its line with one text layout, and shows a line that fits without asking
// the font to elide it: both must agree with the font's own metrics for every kind of text,
// trailing spaces and other scripts included.
TEST(ElidedLabelTest, OneLineMeasuresAndFitsAsTheFontMetricsDo)
{
    const QFont font = UiStyle::font(12);
    const QFontMetricsF metrics(font);
    const QString texts[] = {
        QStringLiteral("Backup Drive"),
        QStringLiteral("Trailing  "),
        QString(),
        QStringLiteral("備份 Backup 磁碟"),
        QStringLiteral("two\nlines"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        ElidedLabel label;
        label.setTextStyle(font, UiTint::primary);
        label.setText(text);
        const int advance = static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
        EXPECT_EQ(label.sizeHint().width(), advance + 1);

        label.resize(advance + 1, label.sizeHint().height());
        EXPECT_FALSE(label.isElided());
        if (advance > 20) {
            label.resize(advance - 10, label.sizeHint().height());
            EXPECT_TRUE(label.isElided());
        }
    }
}
