#pragma once
#include "platform/net/KepNetModule.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;

// The community client's request on Qt Network: the reply in flight and the time-out.
class KepQtNetWire : public QObject, public KepNetWire {
public:
    KepQtNetWire(QNetworkAccessManager* (*manager)(), KepNetWireEvents& events);
    ~KepQtNetWire() override;

    bool Issue(const QUrl& url, const std::string& cookie, bool head, int timeoutMs) override;
    void Drop() override;
    bool HasReply() const override { return reply_ != nullptr; }
    bool Status(int& status) const override;
    QByteArray Reason() const override;
    std::string HeaderLines() const override;
    QByteArray ReadAll() override;
    int Error() const override;
    QUrl Url() const override { return url_; }
    QUrl Location() const override;

private:
    void Touch() { timer_.start(timeoutMs_); }

    QNetworkAccessManager* (*manager_)();
    KepNetWireEvents& events_;
    // Null once the manager, which owns the reply, has gone before the wire.
    QPointer<QNetworkReply> reply_;
    QUrl url_;
    QTimer timer_;
    int timeoutMs_ = 30000;
};
