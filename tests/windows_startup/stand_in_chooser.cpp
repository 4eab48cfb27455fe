#include "windows_startup/stand_in_chooser.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsel::startup {

namespace {

class placeholder_chooser final : public ui::managed_window {
public:
    explicit placeholder_chooser(ui::app_context& context)
        : ui::managed_window(context.windows), context_(context)
    {
        setWindowTitle(QStringLiteral("Test chooser (placeholder)"));
        auto* text = new QLabel(QStringLiteral("PLACEHOLDER\n\nThe test chooser is not built into this "
                                               "version yet."),
                                this);
        text->setAlignment(Qt::AlignCenter);
        auto* back = new QPushButton(QStringLiteral("&Back to the welcome window"), this);
        back->setObjectName(QStringLiteral("placeholder_back"));
        connect(back, &QPushButton::clicked, this,
                [this] { context_.windows.unload(QStringLiteral("pick_a_quiz")); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text);
        layout->addWidget(back);
        setFixedSize(420, 200);
        set_design_position(QPoint(60, 60));
    }

    void form_unload() override { context_.windows.show(QStringLiteral("Welcome")); }

private:
    ui::app_context& context_;
};

}  // namespace

void register_placeholder_chooser(ui::app_context& context)
{
    context.windows.add(QStringLiteral("pick_a_quiz"), ui::placement::child,
                        [&context] { return new placeholder_chooser(context); });
}

}  // namespace tamsel::startup
