/*
 * Gives the three application-server operations a base body that throws std::logic_error, so a
 * back-end that does not override them cannot answer.
 */
#include "client/data/tda.h"

#include <stdexcept>

namespace kt::data {

QVariant TDA::XGetUpdateInfo()
{
    throw std::logic_error("XGetUpdateInfo is answered only by the application server");
}

int TDA::XSetLageFileTimeOut()
{
    throw std::logic_error("XSetLageFileTimeOut applies only to the application server");
}

int TDA::XSetLageFileTimeOutCancel()
{
    throw std::logic_error("XSetLageFileTimeOutCancel applies only to the application server");
}

} // namespace kt::data
