#include "startup_fixture.h"

#include <QBuffer>
#include <QPixmap>

namespace tamsel::testing {

QByteArray startup_test::picture_bytes(QSize size, const char* format)
{
    test_application();
    QPixmap picture(size);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

}  // namespace tamsel::testing
