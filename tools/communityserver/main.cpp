// The project's own community site on the loopback address, for trying the network client:
//   kes_communityserver [--port N] [--songs FOLDER] [--uploads FOLDER] [--member EMAIL:PASSWORD:NAME]... [--log]
#include "tools/communityserver/KesCommunityServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Reads the options, fills a server with them and runs it under Qt's event loop. The folders,
// logging and members are set before Listen, so they are in place when the first request can
// arrive. Bad member text ends the program with 2, a failed Listen with 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"port", "Port on 127.0.0.1 (0: a free one).", "port", "0"});
    parser.addOption({"songs", "Folder of the songs and styles served.", "folder"});
    parser.addOption({"uploads", "Folder where uploaded songs are written.", "folder"});
    parser.addOption({"member", "A member, as email:password:name.", "member"});
    parser.addOption({"log", "Print each request's method and path."});
    parser.process(app);
    KesCommunityServer server;
    server.SetSongFolder(parser.value("songs"));
    server.SetUploadFolder(parser.value("uploads"));
    server.SetLogging(parser.isSet("log"));
    for (const QString& member : parser.values("member")) {
        // An empty part still counts, but a further colon does not pass: a password of a:b gives
        // four parts and stops the program.
        const QStringList parts = member.split(':');
        if (parts.size() != 3) {
            std::fprintf(stderr, "a member is email:password:name\n");
            return 2;
        }
        server.AddMember(parts[0], parts[1], parts[2]);
    }
    if (!server.Listen(static_cast<quint16>(parser.value("port").toUInt()))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value("port")));
        return 1;
    }
    std::printf("%s\n", qPrintable(server.BaseAddress()));
    // Output to a pipe is held back in a buffer, and exec does not return while the server runs,
    // so a waiting script would not see the address without this.
    std::fflush(stdout);
    return app.exec();
}
