#include "quiz/html_event.h"

#include "model/run_state.h"
#include "platform/file_names.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace tamsel {

void clsHTMLEvent::Event_Details(QObject* CallObject, const QString& CallMethod, const QString& CallArg)
{
    target_ = CallObject;
    method_ = CallMethod;
    argument_ = CallArg;
}

bool clsHTMLEvent::HTML_Event() const
{
    if (!target_ || method_.isEmpty())
        return false;
    const QByteArray signature = QMetaObject::normalizedSignature((method_ + QStringLiteral("(QString)")).toUtf8());
    const int index = target_->metaObject()->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    const QMetaMethod method = target_->metaObject()->method(index);
    if (method.access() != QMetaMethod::Public)
        return false;
    return method.invoke(target_.data(), Qt::DirectConnection, Q_ARG(QString, argument_));
}

int page_click_objects::new_page()
{
    objects_.clear();
    return ++page_;
}

void page_click_objects::attach(const QString& element_id, const clsHTMLEvent& handler)
{
    objects_.insert(element_id, handler);
}

QList<int> page_click_objects::attach_exhibit_links(const QString& html, QObject* target, const QString& method)
{
    const QList<int> numbers = exhibit_link_numbers(html);
    for (int n : numbers) {
        clsHTMLEvent handler;
        handler.Event_Details(target, method, QString::number(n));
        attach(QStringLiteral("Exhibit") + QString::number(n), handler);
    }
    return numbers;
}

bool page_click_objects::click(int page, const QString& element_id) const
{
    if (page != page_)
        return false;
    const auto found = objects_.constFind(element_id);
    if (found == objects_.constEnd())
        return false;
    return found->HTML_Event();
}

QList<int> exhibit_link_numbers(const QString& html)
{
    QList<int> numbers;
    for (int n = 1; n <= kPictureSlots; ++n)
        if (html.contains(QStringLiteral("id=\"Exhibit") + QString::number(n) + u'"'))
            numbers.append(n);
    return numbers;
}

std::optional<QString> exhibit_link_file(const QString& which_clicked)
{
    int n = 0;
    if (which_clicked == u"1")
        n = 1;
    else if (which_clicked == u"2")
        n = 2;
    else if (which_clicked == u"3")
        n = 3;
    if (n == 0 || current_question.exhibits[n].isEmpty())
        return std::nullopt;
    return file_names::resolve(settings.data_folder, current_question.exhibits[n]);
}

}  // namespace tamsel
