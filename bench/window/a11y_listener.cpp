// SPDX-License-Identifier: MIT
// A screen reader's share of the accessibility bus, without a screen
// reader: registers with the registry for the events one asks for, so
// that Qt's bridge sends them, receives them all and counts them. On
// SIGTERM (or after the given seconds) prints the count by signal.
//
//   bench_a11y_listener ADDRESS [SECONDS]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Both ends of a socket pair serve as a self-pipe: the SIGTERM handler writes one byte to end 1,
// and a notifier on end 0 turns it into a call of report on the Qt event loop, since write may be
// called from a signal handler and report may not.
int gSignalPipe[2];
void onTerm(int) { (void)!::write(gSignalPipe[1], "x", 1); }
}  // namespace

class Counter : public QObject {
    Q_OBJECT
public:
    QMap<QString, qint64> counts;
public slots:
    // The key is the last dot section of the interface joined to the member, so StateChanged on
    // org.a11y.atspi.Event.Object counts under "Object.StateChanged"; QMap keeps its keys sorted,
    // and that is the order report prints them in.
    void event(const QDBusMessage& m) { ++counts[m.interface().section(u'.', -1) + u'.' + m.member()]; }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_a11y_listener ADDRESS [SECONDS]\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "bench_a11y_listener: no connection to %s\n", argv[1]);
        return 1;
    }
    Counter counter;
    const struct {
        const char* iface;
        std::initializer_list<const char*> members;
    } kinds[] = {
        {"org.a11y.atspi.Event.Object",
         {"PropertyChange", "StateChanged", "TextChanged", "ChildrenChanged", "BoundsChanged", "VisibleDataChanged",
          "SelectionChanged", "ActiveDescendantChanged", "TextCaretMoved", "TextSelectionChanged", "TextAttributesChanged",
          "AttributesChanged", "ModelChanged", "RowInserted", "RowDeleted", "ColumnInserted", "ColumnDeleted",
          "Announcement"}},
        {"org.a11y.atspi.Event.Window", {"Activate", "Deactivate", "Create", "Destroy", "Minimize", "Restore"}},
        {"org.a11y.atspi.Event.Focus", {"Focus"}},
    };
    // Empty service and path match every sender and every object, so one connection per interface
    // and member catches each of these events from any application on the bus.
    for (const auto& k : kinds)
        for (const char* m : k.members)
            bus.connect(QString(), QString(), QLatin1String(k.iface), QLatin1String(m), &counter,
                        SLOT(event(QDBusMessage)));
    // What Orca registers for.
    for (const char* ev : {"object:", "window:", "focus:"}) {
        // One RegisterEvent call per class prefix; a failed call is reported on stderr and the
        // listener goes on with the rest.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        call << QString::fromLatin1(ev);
        const QDBusMessage reply = bus.call(call);
        if (reply.type() == QDBusMessage::ErrorMessage)
            std::fprintf(stderr, "bench_a11y_listener: RegisterEvent %s: %s\n", ev, qPrintable(reply.errorMessage()));
    }
    auto report = [&] {
        qint64 all = 0;
        for (auto it = counter.counts.cbegin(); it != counter.counts.cend(); ++it) {
            std::printf("%s %lld\n", qPrintable(it.key()), static_cast<long long>(it.value()));
            all += it.value();
        }
        std::printf("all %lld\n", static_cast<long long>(all));
        std::fflush(stdout);
        app.quit();
    };
    // The pair exists before the handler is installed, so a SIGTERM never writes to an unopened
    // descriptor.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        return 1;
    QSocketNotifier term(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&term, &QSocketNotifier::activated, report);
    std::signal(SIGTERM, onTerm);
    if (argc > 2)
        QTimer::singleShot(static_cast<int>(QString::fromLocal8Bit(argv[2]).toDouble() * 1000), report);
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}

#include "a11y_listener.moc"
