// zqhost's command line: what each command takes, and what it refuses with
// the usage of that command alone.
#include "host/cli/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The words and argv live in the result: the line points into them (moving
// the vectors keeps their elements where they are).
struct Parsed {
    // Owns the text. A moved vector hands over its block, so even short strings stored inside
    // their string objects keep their address; a copied Parsed would have an argv that points into
    // the original's words.
    std::vector<std::string> words;
    // Starts with the command: there is no program name in front, and no null pointer closes the
    // list, so the count alone marks its end.
    std::vector<char*> argv;
    int ok;
    HostCommandLine line;
    // Copies of the input names as strings, so that a test can compare the whole list with ==.
    // Stays empty when the line is refused.
    std::vector<std::string> files;
    std::string err;
};

// Takes the words by value so that it can keep them, and returns the parser's result together with
// everything that result points into.
Parsed Parse(std::vector<std::string> words)
{
    Parsed parsed;
    // The words must be in their final vector before their addresses are taken below.
    parsed.words = std::move(words);
    // &word[0] gives the writable char* that argv needs. It works for an empty word too, where it
    // points at the terminating null.
    for (std::string& word : parsed.words) parsed.argv.push_back(&word[0]);
    // Google Test allows one capture of standard error at a time, so it is opened just before the
    // parser runs and closed by GetCapturedStderr right after. The text is then at hand for
    // messages such as the one in ASSERT_TRUE(single.ok).
    testing::internal::CaptureStderr();
    parsed.ok = ParseCommandLine(static_cast<int>(parsed.argv.size()), parsed.argv.data(), &parsed.line);
    parsed.err = testing::internal::GetCapturedStderr();
    // The file list is read only from an accepted line.
    if (parsed.ok)
        for (int i = 0; i < parsed.line.file_count; ++i) parsed.files.emplace_back(parsed.line.files[i]);
    return parsed;
}

// The same kind of word changes its role with --out-dir: without it the last file word is the
// output, with it all of them are inputs.
TEST(HostCommandLine, ApplyTakesOneInAndOutOrInputsWithAnOutputFolder)
{
    // The option stands between the two file words, so the parser has to gather them across it:
    // in.png becomes the one input, out.bmp the output.
    Parsed single = Parse({"apply", "in.png", "--color", "1,2,3", "out.bmp"});
    ASSERT_TRUE(single.ok) << single.err;
    EXPECT_EQ(kCommandApply, single.line.command);
    EXPECT_EQ(std::vector<std::string>{"in.png"}, single.files);
    EXPECT_STREQ("out.bmp", single.line.output);
    // A null pointer marks an option that was not given.
    EXPECT_EQ(nullptr, single.line.out_dir);
    EXPECT_EQ(1, single.line.has_color);
    EXPECT_EQ(3, single.line.blue);

    // Options between the inputs leave them in their order.
    Parsed batch = Parse({"apply", "a.png", "--out-dir", "out", "b*.png", "--format", "JPG", "c.tif",
                          "--stop-on-error", "--threads", "8", "--pattern", "dots2.bmp"});
    ASSERT_TRUE(batch.ok) << batch.err;
    // b*.png comes back as typed: the parser does not expand wildcards.
    EXPECT_EQ((std::vector<std::string>{"a.png", "b*.png", "c.tif"}), batch.files);
    EXPECT_EQ(nullptr, batch.line.output);
    EXPECT_STREQ("out", batch.line.out_dir);
    // Format names are taken in any case and by their short form: JPG gives kFormatJpeg here, and
    // tif gives kFormatTiff further down.
    EXPECT_EQ(kFormatJpeg, batch.line.format);
    EXPECT_EQ(1, batch.line.stop_on_error);
    EXPECT_EQ(8, batch.line.threads);
    EXPECT_STREQ("dots2.bmp", batch.line.pattern);
}

TEST(HostCommandLine, OtherCommandsAndTheirOptions)
{
    Parsed config = Parse({"config", "--pattern", "x.bmp", "--force", "--plugin", "p.dll"});
    ASSERT_TRUE(config.ok) << config.err;
    EXPECT_EQ(kCommandConfig, config.line.command);
    EXPECT_EQ(1, config.line.force);
    EXPECT_STREQ("p.dll", config.line.plugin);

    Parsed patterns = Parse({"patterns", "--sheet", "Sheet.PNG", "--color", "255,255,255"});
    ASSERT_TRUE(patterns.ok) << patterns.err;
    EXPECT_EQ(kCommandPatterns, patterns.line.command);
    // The check for .png ignores letter case, but the name keeps the case it was typed in.
    EXPECT_STREQ("Sheet.PNG", patterns.line.sheet);

    Parsed help = Parse({"help", "patterns"});
    ASSERT_TRUE(help.ok) << help.err;
    EXPECT_EQ(kCommandHelp, help.line.command);
    // The command stays kCommandHelp, and the word after it goes into help_topic instead of being
    // run.
    EXPECT_EQ(kCommandPatterns, help.line.help_topic);

    // --help after a command asks for that command's usage.
    Parsed asked = Parse({"config", "--color", "1,1,1", "--help"});
    ASSERT_TRUE(asked.ok);
    EXPECT_EQ(kCommandHelp, asked.line.command);
    // The command already read moves into help_topic, and kCommandHelp takes its place.
    EXPECT_EQ(kCommandConfig, asked.line.help_topic);

    // The temporary Parsed lives until the end of this statement, long enough to read the command
    // from it.
    EXPECT_EQ(kCommandVersion, Parse({"--version"}).line.command);
    Parsed list = Parse({"--help"});
    EXPECT_EQ(kCommandHelp, list.line.command);
    // kCommandNone as the topic means that help was asked for without naming a command.
    EXPECT_EQ(kCommandNone, list.line.help_topic);
}

TEST(HostCommandLine, ValuesJoinedWithEqualsAndShortFlagsBundled)
{
    // -nq sets two flags with one word, no_clobber and quiet, while -r stands alone; both ways may
    // be mixed with values joined by =.
    Parsed joined = Parse({"apply", "in.png", "--out-dir=out", "--color=#ff8000", "--format=tif", "-nq", "-r",
                           "--pattern=./my.bmp", "--threads=2", "--dry-run"});
    ASSERT_TRUE(joined.ok) << joined.err;
    EXPECT_STREQ("out", joined.line.out_dir);
    EXPECT_EQ(kFormatTiff, joined.line.format);
    // ff, 80 and 00 are the hexadecimal pairs of the joined value: 255, 128 and 0.
    EXPECT_EQ(255, joined.line.red);
    EXPECT_EQ(128, joined.line.green);
    EXPECT_EQ(0, joined.line.blue);
    EXPECT_EQ(1, joined.line.no_clobber);
    EXPECT_EQ(1, joined.line.quiet);
    EXPECT_EQ(1, joined.line.recursive);
    EXPECT_EQ(1, joined.line.dry_run);
    EXPECT_EQ(2, joined.line.threads);
    // A name with a folder part is a path, kept as written.
    EXPECT_STREQ("./my.bmp", joined.line.pattern);

    // An '=' in a value given as the next word is part of it.
    Parsed spaced = Parse({"config", "--settings", "a=b", "--pattern", "mesh1"});
    ASSERT_TRUE(spaced.ok) << spaced.err;
    // Only the option's own word is split at an equals sign. Splitting this one would lose half of
    // a valid file name.
    EXPECT_STREQ("a=b", spaced.line.settings);
    EXPECT_STREQ("mesh1", spaced.line.pattern);
}

TEST(HostCommandLine, DoubleDashEndsTheOptionsAndDashIsAStream)
{
    // After -- every word is a file, even one that looks like an option.
    Parsed dashed = Parse({"apply", "--progress", "--", "-dash.jpg", "--out-dir", "x.png", "-"});
    // The --out-dir here comes after --, so it counts as a file name and x.png is not its value.
    ASSERT_FALSE(dashed.ok);  // three files without --out-dir
    Parsed named = Parse({"apply", "--out-dir", "out", "--", "-dash.jpg", "--help", "--"});
    ASSERT_TRUE(named.ok) << named.err;
    EXPECT_EQ(kCommandApply, named.line.command);
    // Only the first -- ends the options; the second is a file name like the rest. --help is one
    // too, which is why the command above is still apply and not help.
    EXPECT_EQ((std::vector<std::string>{"-dash.jpg", "--help", "--"}), named.files);

    // - as IN and as OUT; writing to standard output needs --format.
    Parsed piped = Parse({"apply", "-", "-", "--format", "png"});
    ASSERT_TRUE(piped.ok) << piped.err;
    EXPECT_EQ(std::vector<std::string>{"-"}, piped.files);
    EXPECT_STREQ("-", piped.line.output);
    EXPECT_EQ(kFormatPng, piped.line.format);
    // No --format is needed here, because the output is a named file and not the stream.
    Parsed from_stdin = Parse({"apply", "-", "out.jpg", "--progress"});
    ASSERT_TRUE(from_stdin.ok) << from_stdin.err;
    EXPECT_EQ(1, from_stdin.line.progress_bar);
}

TEST(HostCommandLine, ShardTakesPartKOfNCountedFromZero)
{
    struct Case {
        const char* value;
        int32_t index;
        int32_t count;
    };
    // The last row is the largest pair an int32_t can hold, as K must stay below N. One more,
    // 2147483648 parts, is among the refusals below.
    const Case cases[] = {
        {"0/1", 0, 1},                    // 1: one part, the whole batch
        {"3/4", 3, 4},                    // 2: the last part
        {"007/010", 7, 10},               // 3: a script's zero-padded numbers
        {"2147483646/2147483647", 2147483646, 2147483647},
    };
    for (const Case& c : cases) {
        // Each value is given both as the next word and joined with =, so the two spellings cannot
        // drift apart.
        Parsed spaced = Parse({"apply", "a.png", "--out-dir", "out", "--shard", c.value});
        ASSERT_TRUE(spaced.ok) << c.value << ": " << spaced.err;
        EXPECT_EQ(c.index, spaced.line.shard_index) << c.value;
        EXPECT_EQ(c.count, spaced.line.shard_count) << c.value;
        Parsed joined = Parse({"apply", "a.png", "--out-dir", "out", std::string("--shard=") + c.value});
        ASSERT_TRUE(joined.ok) << c.value << ": " << joined.err;
        EXPECT_EQ(c.index, joined.line.shard_index) << c.value;
    }
    // A count of 0 means that --shard was not given. No accepted value can produce it, since 0/0
    // is refused.
    EXPECT_EQ(0, Parse({"apply", "a.png", "--out-dir", "out"}).line.shard_count);
}

struct Refusal {
    std::vector<std::string> words;
    // A part of the message is enough to match, so the rest of its wording may change without
    // touching the row.
    const char* problem;  // in the first line
    const char* usage;    // the usage printed after it
};

TEST(HostCommandLine, RefusalsPrintTheProblemAndTheUsageOfThatCommandOnly)
{
    // The first row passes no words at all, so the parser gets a count of 0 and must not look at
    // argv[0]. Where a limit is tested, the value lies just outside it: 0 and 1025 threads, part 4
    // of 4, a pattern name of 256 characters.
    const Refusal cases[] = {
        {{}, "no command given", "usage: zqhost COMMAND"},                                       // 1
        {{"frobnicate"}, "unknown command 'frobnicate'", "usage: zqhost COMMAND"},              // 2
        {{"apply", "only.png"}, "needs an input and an output", "usage: zqhost apply"},          // 3
        {{"apply", "a.png", "b.png", "c.png"}, "several input images need --out-dir", "usage: zqhost apply"},
        {{"apply", "--out-dir", "out"}, "at least one input", "usage: zqhost apply"},            // 5
        {{"apply", "a.png", "b.png", "--format", "png"}, "--format goes with --out-dir", "usage: zqhost apply"},
        {{"apply", "a", "--out-dir", "o", "--format", "gif"}, "--format wants png", "usage: zqhost apply"},
        {{"apply", "a", "b", "--threads", "0"}, "--threads wants", "usage: zqhost apply"},       // 8
        {{"apply", "a", "b", "--threads", "1025"}, "--threads wants", "usage: zqhost apply"},
        {{"apply", "a", "b", "--threads", "4x"}, "--threads wants", "usage: zqhost apply"},
        {{"apply", "a", "b", "--keep-going", "--stop-on-error"}, "exclude each other", "usage: zqhost apply"},
        {{"apply", "a", "b", "--force"}, "--force does not belong to apply", "usage: zqhost apply"},
        {{"title", "--settings", "s"}, "--settings does not belong to title", "usage: zqhost title"},
        {{"title", "extra"}, "unexpected argument 'extra'", "usage: zqhost title"},              // 14
        {{"title", "--bogus"}, "unknown option '--bogus'", "usage: zqhost title"},
        {{"config", "--plugin"}, "--plugin needs a value", "usage: zqhost config"},              // 16
        {{"config", "--color", "1,2,3", "--color", "1,2,3"}, "given twice", "usage: zqhost config"},
        {{"config", "--color", "256,0,0"}, "--color wants R,G,B", "usage: zqhost config"},
        {{"config", "--color", "1,2"}, "--color wants R,G,B", "usage: zqhost config"},
        {{"config", "--color", "-1,0,0"}, "--color wants R,G,B", "usage: zqhost config"},
        {{"config", "--pattern", std::string(256, 'a')}, "--pattern wants a pattern name", "usage: zqhost config"},
        {{"patterns", "--sheet", "sheet.bmp"}, "--sheet wants a file name ending in .png", "usage: zqhost patterns"},
        {{"help", "nothing"}, "unknown command 'nothing'", "usage: zqhost help"},                // 24
        {{"apply", "in.png", "-"}, "standard output (-) needs --format", "usage: zqhost apply"},
        {{"apply", "a", "b.png", "--format=png"}, "--format goes with --out-dir", "usage: zqhost apply"},
        {{"apply", "-", "--out-dir", "o"}, "standard input (-) has no name", "usage: zqhost apply"},
        {{"apply", "d", "b.png", "-r"}, "-r (--recursive) needs --out-dir", "usage: zqhost apply"},  // 28
        {{"apply", "a", "b", "-q", "--progress"}, "exclude each other", "usage: zqhost apply"},
        {{"apply", "a", "b", "--quiet", "-q"}, "-q is given twice", "usage: zqhost apply"},
        {{"apply", "a", "b", "--dry-run=yes"}, "--dry-run takes no value", "usage: zqhost apply"},
        {{"apply", "a", "b", "-nx"}, "unknown option '-nx'", "usage: zqhost apply"},          // 32
        {{"apply", "-dash.jpg", "b"}, "goes after --", "usage: zqhost apply"},
        {{"apply", "a", "b", "--color="}, "--color wants R,G,B", "usage: zqhost apply"},
        {{"apply", "a", "b", "--out-dir"}, "--out-dir needs a value", "usage: zqhost apply"},
        {{"config", "-n"}, "-n does not belong to config", "usage: zqhost config"},           // 36
        {{"apply", "a", "b", "--pattern", "dir/"}, "--pattern wants the path of a file", "usage: zqhost apply"},
        {{"config", "--pattern", "../x.bmp"}, "config writes a pattern name", "usage: zqhost config"},
        {{"config", "--pattern="}, "--pattern wants a pattern name", "usage: zqhost config"},
        {{"apply", "a", "--out-dir", "o", "--shard", "4/4"}, "K counts from 0, so the parts of 4 are 0/4 to 3/4",
         "usage: zqhost apply"},                                                                    // 40
        {{"apply", "a", "--out-dir", "o", "--shard", "0/0"}, "N, the number of parts, must be 1", "usage: zqhost apply"},
        {{"apply", "a", "--out-dir", "o", "--shard", "1"}, "--shard wants K/N", "usage: zqhost apply"},
        {{"apply", "a", "--out-dir", "o", "--shard", "-1/4"}, "--shard wants K/N", "usage: zqhost apply"},
        {{"apply", "a", "--out-dir", "o", "--shard", "1/4x"}, "--shard wants K/N", "usage: zqhost apply"},
        {{"apply", "a", "--out-dir", "o", "--shard", " 1/4"}, "--shard wants K/N", "usage: zqhost apply"},
        {{"apply", "a", "--out-dir", "o", "--shard", "1/2147483648"}, "--shard wants K/N", "usage: zqhost apply"},
        {{"apply", "a", "--out-dir", "o", "--shard"}, "--shard needs a value", "usage: zqhost apply"},
        {{"apply", "a", "b", "--shard", "0/2"}, "--shard splits a batch", "usage: zqhost apply"},   // 48
    };
    // The usages that are looked for in each refusal. One that is missing from this list could be
    // printed by mistake without failing the test, so a new command needs its line here. No entry
    // is the beginning of another, so each search finds just its own usage.
    const char* usages[] = {"usage: zqhost apply", "usage: zqhost config", "usage: zqhost patterns",
                            "usage: zqhost title", "usage: zqhost options", "usage: zqhost help",
                            "usage: zqhost COMMAND"};
    for (const Refusal& refusal : cases) {
        Parsed parsed = Parse(refusal.words);
        // Without a line break find gives npos, and substr then takes the whole text.
        std::string first_line = parsed.err.substr(0, parsed.err.find('\n'));
        // Names the refusal in any failure below, as the rows have no label of their own at run
        // time.
        SCOPED_TRACE(first_line);
        EXPECT_FALSE(parsed.ok);
        // Position 0 means that the line starts with the program's name; finding it later, or not
        // at all, fails.
        EXPECT_EQ(0u, first_line.find("zqhost: "));
        EXPECT_NE(std::string::npos, first_line.find(refusal.problem));
        // Checks both ways: the expected usage must be there and the other six must not. For a row
        // of apply only "usage: zqhost apply" makes both sides true. strcmp compares the text,
        // since equal literals need not share an address.
        for (const char* usage : usages)
            EXPECT_EQ(!strcmp(usage, refusal.usage), parsed.err.find(usage) != std::string::npos) << usage;
    }
}

// --pattern takes what the plug-in looks for: natively a backslash or a colon
// is an ordinary character of a name, as the listing shows such files.
TEST(HostCommandLine, PatternNamesAreThePlugInsPlainNames)
{
    // The names are std::string so that the rows of 255 and 256 characters can be built by count.
    const struct {
        std::string name;
        bool taken;
    } names[] = {
        {"back\\slash.bmp", true},      // 1
        {"col:on.bmp", true},            // 2
        {"..bmp", true},                 // 3: dots inside a name
        {std::string(255, 'a'), true},   // 4
        {std::string(256, 'a'), false},  // 5: does not fit the settings file
        {"sub/x.bmp", false},            // 6: a folder part
        {"..", false},                   // 7: a folder's name
        {".", false},                    // 8
        {"", false},                     // 9
    };
    for (const auto& row : names) {
        // The same row is put to the check itself and to the option that relies on it, so the two
        // must agree on each name.
        EXPECT_EQ(row.taken, IsPatternFileName(row.name.c_str()) == 1) << row.name;
        // config is used because it takes plain names only; apply also accepts a path, such as
        // ./my.bmp above, and would not show the refusal of sub/x.bmp.
        Parsed parsed = Parse({"config", "--pattern", row.name});
        // taken is compared as 0 or 1, so ok must be exactly 1 for an accepted name, not just any
        // value but 0.
        EXPECT_EQ(row.taken, parsed.ok) << row.name << ": " << parsed.err;
    }
}

}  // namespace
