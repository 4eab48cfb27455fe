/*
 * Gives the real local date and time for production use.
 */
#include "quiz/quiz_ports.h"

namespace tamsel {

QDateTime system_clock::now() const
{
    return QDateTime::currentDateTime();
}

}  // namespace tamsel
