// Runs "zqhost options ..." and drives the plug-in's dialog from outside:
// waits for the dialog of that process, checks that it belongs to a visible
// window of the host, presses OK or Cancel, and passes on zqhost's exit status.
//
//   zqhost_options_driver ok|cancel ZQHOST_EXE [ARGS...]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

// Starts the host as a child process and polls the desktop's top-level windows until one matches
// the child's process id, the dialog class and the caption. The search record carries the process
// id into the enumeration callback and the window handle back out. The owner check comes before
// the button press, while the dialog still exists, and its outcome is held back until the child
// has ended.
struct DialogSearch {
    DWORD process_id;
    HWND dialog;
};

// The process id keeps out a dialog with the same caption from another running host. FALSE stops
// the enumeration at the first match.
static BOOL CALLBACK FindDialogOfProcess(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<DialogSearch*>(parameter);
    DWORD owner_process = 0;
    GetWindowThreadProcessId(window, &owner_process);
    char caption[64] = {};
    char class_name[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    GetClassNameA(window, class_name, sizeof class_name);
    if (owner_process == search->process_id && IsWindowVisible(window) &&
        !strcmp(class_name, "#32770") && !strcmp(caption, "Muster")) {
        search->dialog = window;
        return FALSE;
    }
    return TRUE;
}

// Each argument gets its own quotes, so paths with spaces stay whole: host z.exe with argument a b
// gives "z.exe" options "a b".
static std::string QuotedCommandLine(int argc, char** argv)
{
    std::string line = std::string("\"") + argv[2] + "\" options";
    for (int i = 3; i < argc; ++i) line += std::string(" \"") + argv[i] + "\"";
    return line;
}

static int Fail(const char* text)
{
    fprintf(stderr, "options driver: %s\n", text);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 3 || (strcmp(argv[1], "ok") && strcmp(argv[1], "cancel")))
        return Fail("usage: zqhost_options_driver ok|cancel ZQHOST_EXE [ARGS...]");
    // strcmp gives 0 on a match, so "ok" selects IDOK; main has already refused other words than
    // the two.
    int button = strcmp(argv[1], "ok") ? IDCANCEL : IDOK;

    std::string command = QuotedCommandLine(argc, argv);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return Fail("cannot start zqhost");

    // Bounded polling: the dialog appears once the plug-in has scanned its patterns.
    DialogSearch search = {process.dwProcessId, nullptr};
    // The wait on the process doubles as the pause: 600 rounds of 50 ms allow about 30 seconds,
    // and a host that ends early stops the loop at once.
    for (int attempt = 0; attempt < 600 && !search.dialog; ++attempt) {
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
        EnumWindows(FindDialogOfProcess, reinterpret_cast<LPARAM>(&search));
    }
    int result = 0;
    if (!search.dialog) {
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        fprintf(stderr, "options driver: no dialog appeared; zqhost status %lu\n", status);
        TerminateProcess(process.hProcess, 99);
        return 1;
    }
    HWND owner = GetWindow(search.dialog, GW_OWNER);
    char owner_caption[64] = {};
    if (owner) GetWindowTextA(owner, owner_caption, sizeof owner_caption);
    // No return here: the dialog must still be closed so that the host can end, and the failure is
    // returned last.
    if (!owner || !IsWindowVisible(owner) || strcmp(owner_caption, "zqhost"))
        result = Fail("the dialog's owner is not the host's visible window");

    PostMessageA(search.dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(search.dialog, button)));
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        return Fail("zqhost did not end after the dialog was closed");
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Any non-zero status becomes 1; the number itself appears only in the message.
    if (status != 0) {
        fprintf(stderr, "options driver: zqhost ended with %lu\n", status);
        return 1;
    }
    return result;
}
