#include "framework/app/KepVrmSink.h"

#include "framework/app/KepApp.h"

#include <QCoreApplication>
#include <QMetaObject>

void CKepVrmSink::Post(VrmMessage message)
{
    QCoreApplication* qt = QCoreApplication::instance();
    if (qt == nullptr)
        return;
    QMetaObject::invokeMethod(
        qt,
        [message = std::move(message)] {
            if (CKepApp* app = KepGetApp())
                app->OnServiceMessage(message.message, message.first, message.second, message.data);
        },
        Qt::QueuedConnection);
}
