/*
 * Checks parseArguments, the simulator's command-line parser. The tests cover its defaults, every
 * accepted option in both the separate-value and the = forms, -h and --help, the help text, and
 * each kind of refusal with its message. Each test goes through parse, which puts the program name
 * in front as a real argument list has it, and then reads the returned status, options and error
 * text.
 */
#include "sim/sim_options.h"

#include <gtest/gtest.h>

using namespace qrm::sim;

namespace {

ParsedArguments parse(QStringList args) {
    args.prepend(QStringLiteral("qrm460-sim"));
    return parseArguments(args);
}

// No arguments give port 1, model 6E, pacing on, no answer delay, both fault counters at -1, key
// refusal off, no key reset timer, no log and no files.
TEST(SimOptions, DefaultsAreAPacedUnitOnPortOne) {
    const ParsedArguments p = parse({});
    ASSERT_EQ(p.status, ParsedArguments::Status::Run);
    EXPECT_EQ(p.options.port, 1);
    EXPECT_EQ(p.options.unit.model, 0x6E);
    EXPECT_TRUE(p.options.pace);
    EXPECT_EQ(p.options.answerDelayMs, 0);
    EXPECT_EQ(p.options.unit.silentAfter, -1);
    EXPECT_EQ(p.options.unit.noEchoAfter, -1);
    EXPECT_FALSE(p.options.unit.refuseKey);
    EXPECT_EQ(p.options.feEverySeconds, 0);
    EXPECT_FALSE(p.options.log);
    EXPECT_TRUE(p.options.stateFile.isEmpty() && p.options.dumpFile.isEmpty());
}

// Mixes the "option value" and "--option=value" forms. --model accepts a 0x prefix, and --fe-every
// accepts fractions of a second.
TEST(SimOptions, EveryOptionIsTaken) {
    const ParsedArguments p = parse({"--port", "12", "--model=0x70", "--no-pace", "--silent-after", "5",
                                     "--no-echo-after=0", "--refuse-key", "--fe-every", "2.5", "--log",
                                     "--state", "in.txt", "--dump=out.txt", "--answer-delay", "600"});
    ASSERT_EQ(p.status, ParsedArguments::Status::Run) << p.error.toStdString();
    EXPECT_EQ(p.options.port, 12);
    EXPECT_EQ(p.options.unit.model, 0x70);
    EXPECT_FALSE(p.options.pace);
    EXPECT_EQ(p.options.unit.silentAfter, 5);
    EXPECT_EQ(p.options.answerDelayMs, 600);
    EXPECT_EQ(p.options.unit.noEchoAfter, 0);
    EXPECT_TRUE(p.options.unit.refuseKey);
    EXPECT_EQ(p.options.feEverySeconds, 2.5);
    EXPECT_TRUE(p.options.log);
    EXPECT_EQ(p.options.stateFile, "in.txt");
    EXPECT_EQ(p.options.dumpFile, "out.txt");
}

// --log-monotonic implies log, while plain --log leaves logMonotonic off.
TEST(SimOptions, AMonotonicLogIsALog) {
    const ParsedArguments plain = parse({"--log"});
    EXPECT_TRUE(plain.options.log);
    EXPECT_FALSE(plain.options.logMonotonic);
    const ParsedArguments p = parse({"--tcp", "0", "--log-monotonic"});
    ASSERT_EQ(p.status, ParsedArguments::Status::Run) << p.error.toStdString();
    EXPECT_TRUE(p.options.log);
    EXPECT_TRUE(p.options.logMonotonic);
}

// --rfc2217 sets both tcpPort and the rfc2217 flag. Without options, units is 1 and ignoreWrite is
// 0.
TEST(SimOptions, ManyUnitsOnTheNetworkWithAFault) {
    const ParsedArguments p = parse({"--rfc2217", "65533", "--units=3", "--ignore-write", "2"});
    ASSERT_EQ(p.status, ParsedArguments::Status::Run) << p.error.toStdString();
    EXPECT_EQ(p.options.units, 3);
    EXPECT_EQ(p.options.tcpPort, 65533);
    EXPECT_TRUE(p.options.rfc2217);
    EXPECT_EQ(p.options.unit.ignoreWrite, 2);
    EXPECT_EQ(parse({}).options.units, 1);
    EXPECT_EQ(parse({}).options.unit.ignoreWrite, 0);
}

// -h counts as --help even after other options. The help text must list each option with its value
// placeholder.
TEST(SimOptions, HelpNamesEveryOption) {
    EXPECT_EQ(parse({"--help"}).status, ParsedArguments::Status::Help);
    EXPECT_EQ(parse({"--port", "3", "-h"}).status, ParsedArguments::Status::Help);
    for (const char* option :
         {"--port N", "--model HEX", "--no-pace", "--silent-after N", "--no-echo-after N", "--refuse-key",
          "--fe-every SECONDS", "--log", "--log-monotonic", "--state FILE", "--dump FILE",
          "--answer-delay MS", "--units N", "--ignore-write N"})
        EXPECT_TRUE(helpText().contains(QLatin1String(option))) << option;
}

// An argument list, paired with text its error message must contain.
struct BadCase {
    QStringList args;
    const char* says;
};

// Each case must give Error with the problem named, and some messages quote the refused value.
// --units needs a network port; --port does not count, and --dump cannot go with it. Consecutive
// ports from the start must stay within 65535, so 3 units from 65534 would need 65534, 65535 and
// 65536, while the earlier test's 65533 fits.
TEST(SimOptions, BadArgumentsAreNamed) {
    const BadCase cases[] = {
        {{"--port", "0"}, "--port needs a number from 1 to 12, not \"0\""},
        {{"--port", "13"}, "--port needs a number from 1 to 12"},
        {{"--port", "three"}, "--port needs a number from 1 to 12"},
        {{"--port"}, "--port needs a value"},
        {{"--model", "6G"}, "--model needs one byte in hexadecimal"},
        {{"--model", "100"}, "--model needs one byte in hexadecimal"},
        {{"--silent-after", "-1"}, "--silent-after needs a whole number of 0 or more"},
        {{"--no-echo-after", "x"}, "--no-echo-after needs a whole number of 0 or more"},
        {{"--fe-every", "0"}, "--fe-every needs a number of seconds"},
        {{"--answer-delay", "-5"}, "--answer-delay needs a number of milliseconds from 0 to 60000"},
        {{"--answer-delay=60001"}, "--answer-delay needs a number of milliseconds from 0 to 60000"},
        {{"--log=yes"}, "--log takes no value"},
        {{"--log-monotonic=1"}, "--log-monotonic takes no value"},
        {{"--state"}, "--state needs a value"},
        {{"--dump="}, "--dump needs a file name"},
        {{"--ignore-write", "0"}, "--ignore-write needs a whole number of 1 or more"},
        {{"--tcp", "0", "--units", "0"}, "--units needs a number from 1 to 1000, not \"0\""},
        {{"--tcp", "0", "--units", "1001"}, "--units needs a number from 1 to 1000"},
        {{"--units", "4"}, "--units needs --tcp or --rfc2217"},
        {{"--units", "4", "--port", "3"}, "--units needs --tcp or --rfc2217"},
        {{"--tcp", "0", "--units", "4", "--dump", "out.txt"},
         "--dump writes one unit's settings and cannot go "
         "with --units"},
        {{"--tcp", "65534", "--units", "3"}, "--units 3 from port 65534 would pass port 65535"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"3"}, "unexpected argument \"3\""},
    };
    // Messages are matched with contains, so added help hints do not break the check.
    for (const BadCase& c : cases) {
        const ParsedArguments p = parse(c.args);
        EXPECT_EQ(p.status, ParsedArguments::Status::Error) << c.args.join(' ').toStdString();
        EXPECT_TRUE(p.error.contains(QLatin1String(c.says)))
            << c.args.join(' ').toStdString() << ": " << p.error.toStdString();
    }
}

} // namespace
