/*
 * Builds the widget tree for whichever body a card model holds. makeNotchCardBody() visits the
 * variant with BodyBuilder, which picks the builder function; that makes a QWidget under the given
 * parent and lays out labels, glyphs and pill buttons in it. Clicks travel the other way: a pill
 * hands its own copy of the action to the sink. The content is taken from the model once, at
 * construction, so a changed model needs a new body.
 */
#include "menubar/notch/NotchCardBodies.h"

#include "menubar/notch/NotchGlyphViews.h"
#include "menubar/notch/NotchPillButton.h"
#include "menubar/notch/NotchStyle.h"
#include "menubar/notch/NotchTextLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QWidget>

namespace {

using NotchStyle::Foreground;

// Looked up against a default palette while the body is being built, so what the widgets receive
// is a fixed colour.
QColor fg(Foreground level)
{
    return NotchStyle::foreground(level, QPalette());
}

// Clears the margins a style would otherwise add and returns the layout for use in place. A
// builder that wants margins must set them after this call.
template <typename Layout>
Layout* bare(Layout* layout, int spacing)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

NotchPillButton* pillButton(const HUDPill& pill, const NotchActionSink& sink, QWidget* parent)
{
    auto* button = new NotchPillButton(pill, parent);
    // The sink and the action are captured by value because the button outlives this call, while
    // the references need not. An empty sink makes a click do nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [sink, action = pill.action] {
        if (sink)
            sink(action);
    });
    return button;
}

// Title and optional subtitle of the progress and banner bodies.
QVBoxLayout* titleBlock(const QString& title, const QString& subtitle, QWidget* parent)
{
    // The labels belong to parent, but the layout has no owner until the caller passes it to
    // addLayout().
    auto* block = bare(new QVBoxLayout, 2);
    block->addWidget(new NotchTextLabel(title, NotchStyle::font(13, QFont::Bold), fg(Foreground::primary), 1, parent));
    // Leaving the label out, instead of adding an empty one, also avoids its line and the 2 pixels
    // of spacing.
    if (!subtitle.isEmpty())
        block->addWidget(new NotchTextLabel(subtitle, NotchStyle::font(11), fg(Foreground::secondary), 2, parent));
    return block;
}

QWidget* progressBody(const ProgressBodyModel& model, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* row = bare(new QHBoxLayout(body), 12);
    row->setContentsMargins(0, 4, 0, 4);
    row->addWidget(new NotchSpinner(body), 0, Qt::AlignVCenter);
    // Stretch 1 gives the texts all the width the spinner leaves.
    row->addLayout(titleBlock(model.title, model.subtitle, body), 1);
    return body;
}

QWidget* bannerBody(const StatusBannerBodyModel& model, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* row = bare(new QHBoxLayout(body), 10);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(new NotchSymbolView(model.systemImage, 18, NotchStyle::tint(model.symbolTint, QPalette()),
                                       QSize(20, 20), body),
                   0, Qt::AlignVCenter);
    row->addLayout(titleBlock(model.title, model.subtitle, body), 1);
    return body;
}

QWidget* ejectConfirmBody(const EjectConfirmBodyModel& model, const NotchActionSink& sink, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* column = bare(new QVBoxLayout(body), 12);

    auto* question = bare(new QHBoxLayout, 10);
    question->addWidget(new NotchSymbolView(model.systemImage, 20, fg(Foreground::secondary), QSize(30, 24), body), 0,
                        Qt::AlignVCenter);
    auto* texts = bare(new QVBoxLayout, 2);
    texts->addWidget(new NotchTextLabel(model.title, NotchStyle::font(13, QFont::Bold), fg(Foreground::primary), 1, body));
    texts->addWidget(new NotchTextLabel(model.subtitle, NotchStyle::font(11), fg(Foreground::secondary), 2, body));
    texts->addWidget(new NotchTextLabel(model.summary, NotchStyle::font(10.5), fg(Foreground::tertiary), 1, body));
    question->addLayout(texts, 1);
    column->addLayout(question);

    auto* answers = bare(new QHBoxLayout, 8);
    // The stretch comes before the pills and pushes them to the right edge; singleVolumeBody()
    // puts it after them to keep them at the left.
    answers->addStretch(1);
    for (const HUDPill& pill : model.pills)
        answers->addWidget(pillButton(pill, sink, body));
    column->addLayout(answers);
    return body;
}

QWidget* singleVolumeBody(const SingleVolumeCardModel& model, const NotchActionSink& sink, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* column = bare(new QVBoxLayout(body), 10);

    auto* title = bare(new QHBoxLayout, 10);
    title->addWidget(new NotchVolumeTile(model.iconSystemName, model.stateTint, body), 0, Qt::AlignVCenter);
    auto* texts = bare(new QVBoxLayout, 2);
    texts->addWidget(new NotchTextLabel(model.name, NotchStyle::font(13.5, QFont::Bold), fg(Foreground::primary), 1, body));
    texts->addWidget(new NotchTextLabel(model.subtitle, NotchStyle::font(11), fg(Foreground::secondary), 1, body));
    title->addLayout(texts, 1);
    title->addWidget(new NotchBadge(model.badge, model.stateTint, body), 0, Qt::AlignVCenter);
    column->addLayout(title);

    column->addWidget(new NotchUsageBar(model.usedFraction, model.usageTint, body));

    auto* pills = bare(new QHBoxLayout, 8);
    for (const HUDPill& pill : model.pills)
        pills->addWidget(pillButton(pill, sink, body));
    pills->addStretch(1);
    column->addLayout(pills);
    return body;
}

// A row of the several-volumes card on its faint rounded background.
class VolumeRow final : public QWidget {
public:
    VolumeRow(const VolumeRowModel& model, const NotchActionSink& sink, QWidget* parent)
        : QWidget(parent)
    {
        // The model's id becomes the object name, by which findChild() can tell the rows apart.
        setObjectName(model.id);
        auto* row = bare(new QHBoxLayout(this), 8);
        row->setContentsMargins(10, 7, 10, 7);
        row->addWidget(new NotchStateDot(model.stateTint, 8, 0, this), 0, Qt::AlignVCenter);
        auto* texts = bare(new QVBoxLayout, 1);
        texts->addWidget(new NotchTextLabel(model.name, NotchStyle::font(12.5, QFont::Bold), fg(Foreground::primary), 1, this));
        texts->addWidget(new NotchTextLabel(model.detail, NotchStyle::font(10.5), fg(Foreground::secondary), 1, this));
        row->addLayout(texts, 1);
        row->addSpacing(4);
        for (const HUDPill& pill : model.pills)
            row->addWidget(pillButton(pill, sink, this), 0, Qt::AlignVCenter);
    }

protected:
    // Paints only the background; the labels and pills are child widgets and are drawn over it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Reads the widget's palette at each paint, so the tint follows a palette change.
        painter.setBrush(NotchStyle::primaryAt(0.06, palette()));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

QWidget* multiVolumesBody(const MultiVolumesCardModel& model, const NotchActionSink& sink, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* column = bare(new QVBoxLayout(body), 8);
    for (const VolumeRowModel& row : model.rows)
        column->addWidget(new VolumeRow(row, sink, body));

    auto* bottom = bare(new QHBoxLayout, 8);
    bottom->setContentsMargins(0, 2, 0, 0);
    // The enable-all pill is optional. The stretch is added either way, so the eject-all pill
    // stays at the right edge with or without it.
    if (model.enableAll)
        bottom->addWidget(pillButton(*model.enableAll, sink, body));
    bottom->addStretch(1);
    bottom->addWidget(pillButton(model.ejectAll, sink, body));
    column->addLayout(bottom);
    return body;
}

// Needs an overload for each alternative of NotchCardBody, or std::visit does not compile.
// Progress and banner bodies have no pills and so take no sink. The sink is held by reference,
// which need only last for the visit.
struct BodyBuilder {
    const NotchActionSink& sink;
    QWidget* parent;

    QWidget* operator()(const SingleVolumeCardModel& m) const { return singleVolumeBody(m, sink, parent); }
    QWidget* operator()(const MultiVolumesCardModel& m) const { return multiVolumesBody(m, sink, parent); }
    QWidget* operator()(const ProgressBodyModel& m) const { return progressBody(m, parent); }
    QWidget* operator()(const StatusBannerBodyModel& m) const { return bannerBody(m, parent); }
    QWidget* operator()(const EjectConfirmBodyModel& m) const { return ejectConfirmBody(m, sink, parent); }
};

} // namespace

QWidget* makeNotchCardBody(const NotchCardBody& body, const NotchActionSink& sink, QWidget* parent)
{
    return std::visit(BodyBuilder{sink, parent}, body);
}
