/*
 * Runs a server built under a prefix folder rather than installed system-wide. writeConfig() fills
 * the loopback configuration with the test folder for its log files and the chosen port. launch()
 * first, when running as root, creates three folders under the prefix and gives them to nobody,
 * then starts the server through env and waits until it both accepts connections and registers a
 * client. It never uses TLS.
 */
#include "OphionServer.h"

#include <QDir>
#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr char defaultPrefix[] = "/var/cache/parlevox-peers/ophion-0606342";

// The loopback configuration the server is verified with, named like the other fixtures.
// Relative paths are below the prefix, where the server always changes to.
constexpr char configuration[] = R"conf(serverinfo {
	name = "irc.test.local"; sid = "1IX"; description = "IRCX test server (loopback)";
	network_name = "IRCXTest"; default_max_clients = 256; nicklen = 30; ssld_count = 1;
};
admin { name = "test"; description = "loopback test server"; email = "test@localhost"; };
log {
	fname_userlog = "%1/userlog"; fname_operlog = "%1/operlog";
	fname_serverlog = "%1/serverlog"; fname_killlog = "%1/killlog";
};
class "users" {
	ping_time = 5 minutes;
	number_per_ident = 100; number_per_ip = 100; number_per_ip_global = 100;
	cidr_ipv4_bitlen = 24; cidr_ipv6_bitlen = 64; number_per_cidr = 200;
	max_number = 256; sendq = 1 megabyte;
};
class "opers" { ping_time = 5 minutes; number_per_ip = 100; max_number = 100; sendq = 1 megabyte; };
listen { defer_accept = no; host = "127.0.0.1"; port = %2; };
auth {
	user = "*@127.0.0.1"; class = "users";
	flags = exceed_limit, no_tilde, flood_exempt, kline_exempt;
};
privset "admin" {
	privs = oper:general, oper:privs, oper:testline, oper:local_kill, oper:operwall,
		usermode:servnotice, auspex:oper, auspex:hostname, auspex:umodes, auspex:cmodes,
		oper:global_kill, oper:routing, oper:kline, oper:unkline, oper:xline,
		oper:resv, oper:cmodes, oper:mass_notice, oper:remoteban,
		oper:admin, oper:die, oper:rehash, oper:spy, oper:grant;
};
operator "oper" {
	user = "*@127.0.0.1"; password = "operpass"; flags = ~encrypted;
	snomask = "+s"; privset = "admin";
};
exempt { ip = "127.0.0.1"; };
channel {
	use_invex = yes; use_except = yes; use_forward = yes; use_knock = yes;
	max_chans_per_user = 50; max_chans_per_user_large = 60;
	max_bans = 100; max_bans_large = 500;
	default_split_user_count = 0; default_split_server_count = 0;
	no_create_on_split = no; no_join_on_split = no;
	autochanmodes = "+nt";
	max_prop = 25; max_access = 25; max_listx = 500;
};
serverhide { flatten_links = no; hidden = no; disable_hidden = no; };
general {
	default_umodes = "+i"; rdns_lookups = no; disable_auth = yes;
	throttle_count = 1000; throttle_duration = 1; reject_after_count = 1000;
	pace_wait = 0 seconds; pace_wait_simple = 0 seconds;
	target_change = no; ping_cookie = no;
	connect_timeout = 30 seconds; post_registration_delay = 0 seconds;
	nick_delay = 0 seconds; anti_nick_flood = no; no_oper_flood = yes;
	max_targets = 20; short_motd = yes;
};
modules { path = "modules"; path = "modules/autoload"; };
services { enabled = no; };
)conf";

} // namespace

// Passing false means no certificate is made and tlsPort() stays 0.
OphionServer::OphionServer() : IrcServer(false) {}

OphionServer::~OphionServer() {
    stop();
}

QString OphionServer::prefix() {
    // An empty variable counts as unset.
    const QString set = qEnvironmentVariable("PARLEVOX_OPHION_PREFIX");
    return set.isEmpty() ? QString::fromLatin1(defaultPrefix) : set;
}

bool OphionServer::isInstalled() const {
    return QFile::exists(prefix() + QStringLiteral("/bin/ophion"));
}

bool OphionServer::writeConfig() {
    // Written as ircd.conf in the test folder, the file launch() passes with -configfile.
    return writeFile(QStringLiteral("ircd.conf"),
                     QString::fromLatin1(configuration).arg(directory()).arg(port()).toUtf8());
}

// The server writes its ban database and some logs below the prefix, whoever runs it: when we
// are root it runs as nobody, who must own those folders.
bool OphionServer::prefixWritable() {
    // Nothing to prepare when not root: the server then runs as the current user.
    if (::geteuid() != 0)
        return true;
    const passwd* pw = ::getpwnam("nobody");
    if (!pw)
        return fail(QStringLiteral("no user nobody to run ophion as"));
    const group* gr = ::getgrnam("nogroup");
    // Same group choice as for the identity the daemons drop to: nogroup when present, else
    // nobody's primary group.
    const gid_t gid = gr ? gr->gr_gid : pw->pw_gid;
    for (const char* sub : {"etc", "logs", "var"}) {
        const QString folder = prefix() + QLatin1Char('/') + QLatin1String(sub);
        // mkpath also makes missing parents, but only the three leaf folders change owner, not
        // their contents; a failure here fails the launch and so that start attempt.
        if (!QDir().mkpath(folder) ||
            ::chown(QFile::encodeName(folder).constData(), pw->pw_uid, gid) != 0)
            return fail(QStringLiteral("cannot give %1 to nobody").arg(folder));
    }
    return true;
}

bool OphionServer::launch() {
    if (!prefixWritable())
        return false;
    // The libraries live below the prefix; env sets their path without touching our own.
    const QString root = prefix();
    // Output of env, and so of the server, goes to ophion.out, while -logfile writes ophion.log;
    // logText() reads both.
    if (!startDaemon(QStringLiteral("/usr/bin/env"),
                     {QStringLiteral("LD_LIBRARY_PATH=") + root + QStringLiteral("/lib"),
                      root + QStringLiteral("/bin/ophion"), QStringLiteral("-foreground"),
                      QStringLiteral("-configfile"), path(QStringLiteral("ircd.conf")),
                      QStringLiteral("-pidfile"), path(QStringLiteral("ophion.pid")),
                      QStringLiteral("-logfile"), path(QStringLiteral("ophion.log"))},
                     QStringLiteral("ophion")))
        return false;
    // The listener check comes first, so a server that never opens its port fails with that
    // message; each wait has its own 20 s, so this can take up to 40 s.
    return waitForClients(port(), 20000) && waitForRegistration(port(), 20000);
}

} // namespace testsupport
