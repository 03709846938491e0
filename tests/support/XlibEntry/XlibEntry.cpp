// A one-line entry drawn with nothing but Xlib, which reads its keys as older toolkits do: through an
// input context of Xlib's own input method and Xutf8LookupString, so each key is translated with the
// keymap as Xlib knows it when the key is handled. The typing test types into it next to a Qt line
// edit. Tells the test on its standard output, one line each:
//   window <id>        the window is on screen (once)
//   active, inactive   the window gained or lost the keyboard focus
//   text <hex>         the entry's text (UTF-8, in hex) after each change and each command
//   done               a command has been carried out
// and takes commands on its standard input: "clear"; "set <hex>" to put a text in; "focus-to <n>
// <window>" to give the keyboard focus to that window as soon as the text has n characters, or
// "close-at <n>" to destroy its own window then; "exit-at <n>" to end the process then, without closing
// its connection first; "stall-at <n> <ms>" to leave its events unread for that long then, as a program
// busy on something else does. It answers the window manager's pings (_NET_WM_PING) as toolkits do;
// started with "--no-ping" it lists no such protocol, as some toolkits (Tk among them) do not.
// Editing as a terminal-bred entry does it: Home and End move (Shift selects), Control+A goes to the
// line's start and Control+E to its end, BackSpace and Delete take the selection or one character.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

std::u32string fromUtf8(const std::string& bytes)
{
    std::u32string text;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t character = length == 1 ? lead : lead & (0x3f >> (length - 1));
        for (int j = 1; j < length && i + j < bytes.size(); ++j) {
            character = (character << 6) | (static_cast<unsigned char>(bytes[i + j]) & 0x3f);
        }
        text += character;
        i += length;
    }
    return text;
}

std::string toUtf8(const std::u32string& text)
{
    std::string bytes;
    for (const char32_t c : text) {
        if (c < 0x80) {
            bytes += char(c);
        } else if (c < 0x800) {
            bytes += char(0xc0 | (c >> 6));
            bytes += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            bytes += char(0xe0 | (c >> 12));
            bytes += char(0x80 | ((c >> 6) & 0x3f));
            bytes += char(0x80 | (c & 0x3f));
        } else {
            bytes += char(0xf0 | (c >> 18));
            bytes += char(0x80 | ((c >> 12) & 0x3f));
            bytes += char(0x80 | ((c >> 6) & 0x3f));
            bytes += char(0x80 | (c & 0x3f));
        }
    }
    return bytes;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char byte : bytes) {
        out += digits[(static_cast<unsigned char>(byte) >> 4) & 0xf];
        out += digits[static_cast<unsigned char>(byte) & 0xf];
    }
    return out;
}

std::string unhex(const std::string& digits)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes += char(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

void say(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Entry {
    std::u32string text;
    size_t cursor = 0;
    size_t anchor = 0;

    bool hasSelection() const { return anchor != cursor; }
    void eraseSelection()
    {
        const size_t from = std::min(anchor, cursor);
        text.erase(from, std::max(anchor, cursor) - from);
        cursor = anchor = from;
    }
    void moveTo(size_t position, bool select)
    {
        cursor = position;
        if (!select) {
            anchor = position;
        }
    }
    void insert(const std::u32string& typed)
    {
        eraseSelection();
        text.insert(cursor, typed);
        cursor = anchor = cursor + typed.size();
    }
    void set(const std::u32string& value)
    {
        text = value;
        cursor = anchor = text.size();
    }
    void key(KeySym keysym, unsigned int state)
    {
        const bool shift = state & ShiftMask;
        if (state & ControlMask) {
            if (keysym == XK_a || keysym == XK_A) {
                moveTo(0, shift);
            } else if (keysym == XK_e || keysym == XK_E) {
                moveTo(text.size(), shift);
            }
            return;
        }
        switch (keysym) {
        case XK_Home:
            moveTo(0, shift);
            break;
        case XK_End:
            moveTo(text.size(), shift);
            break;
        case XK_Left:
            moveTo(cursor > 0 ? cursor - 1 : 0, shift);
            break;
        case XK_Right:
            moveTo(std::min(cursor + 1, text.size()), shift);
            break;
        case XK_BackSpace:
            if (!hasSelection() && cursor > 0) {
                anchor = cursor - 1;
            }
            eraseSelection();
            break;
        case XK_Delete:
            if (!hasSelection() && cursor < text.size()) {
                anchor = cursor + 1;
            }
            eraseSelection();
            break;
        default:
            break;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool answersPings = !(argc > 1 && std::strcmp(argv[1], "--no-ping") == 0);
    // Xlib's input method works in the locale's encoding: a UTF-8 one holds every character.
    if (!std::setlocale(LC_ALL, "") || !XSupportsLocale()) {
        std::fprintf(stderr, "xlib-entry: the locale is not one Xlib supports\n");
        return 1;
    }
    // Xlib's own input method, not one of the machine's session.
    XSetLocaleModifiers("@im=none");
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xlib-entry: no display\n");
        return 1;
    }
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 40, 0, 0, 0xffffff);
    XSelectInput(display, window, KeyPressMask | FocusChangeMask | StructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    if (answersPings) {
        XSetWMProtocols(display, window, &ping, 1);
    }
    XMapWindow(display, window);
    XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
    XIC context = method ? XCreateIC(method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                      XNFocusWindow, window, nullptr)
                         : nullptr;
    if (!context) {
        std::fprintf(stderr, "xlib-entry: no input context\n");
        return 1;
    }

    Entry entry;
    long focusAt = -1;
    Window focusTo = 0;
    long closeAt = -1;
    long exitAt = -1;
    long stallAt = -1;
    long stallMs = 0;
    std::string pending;
    const auto sayText = [&entry] { say("text " + hex(toUtf8(entry.text))); };
    // Moves the focus, or closes the window, once the text is long enough: on the key that made it so,
    // before the next event is read.
    const auto reached = [&] {
        if (focusAt >= 0 && long(entry.text.size()) >= focusAt) {
            XSetInputFocus(display, focusTo, RevertToParent, CurrentTime);
            XFlush(display);
            focusAt = -1;
        }
        if (closeAt >= 0 && long(entry.text.size()) >= closeAt) {
            XDestroyWindow(display, window);
            XFlush(display);
            closeAt = -1;
        }
        if (exitAt >= 0 && long(entry.text.size()) >= exitAt) {
            ::_exit(0);
        }
        if (stallAt >= 0 && long(entry.text.size()) >= stallAt) {
            stallAt = -1;
            ::usleep(useconds_t(stallMs) * 1000);
        }
    };

    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (XFilterEvent(&event, None)) {
                continue;
            }
            if (event.type == MapNotify && event.xmap.window == window) {
                say("window " + std::to_string(window));
            } else if (event.type == ClientMessage && event.xclient.message_type == protocols
                && Atom(event.xclient.data.l[0]) == ping) {
                XEvent pong = event;
                pong.xclient.window = DefaultRootWindow(display);
                XSendEvent(
                    display, pong.xclient.window, False, SubstructureNotifyMask | SubstructureRedirectMask, &pong);
                XFlush(display);
            } else if (event.type == FocusIn && event.xfocus.window == window) {
                XSetICFocus(context);
                say("active");
            } else if (event.type == FocusOut && event.xfocus.window == window) {
                XUnsetICFocus(context);
                say("inactive");
            } else if (event.type == KeyPress) {
                char buffer[64];
                KeySym keysym = NoSymbol;
                Status status = 0;
                const int length = Xutf8LookupString(context, &event.xkey, buffer, sizeof buffer - 1, &keysym, &status);
                const std::u32string typed = (status == XLookupChars || status == XLookupBoth) && length > 0
                    ? fromUtf8(std::string(buffer, size_t(length)))
                    : std::u32string();
                if (!(event.xkey.state & ControlMask) && !typed.empty() && typed[0] >= 0x20 && typed[0] != 0x7f) {
                    entry.insert(typed);
                } else if (status == XLookupKeySym || status == XLookupBoth) {
                    entry.key(keysym, event.xkey.state);
                }
                sayText();
                reached();
            }
        }
        pollfd watched[2] = { { ConnectionNumber(display), POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        if (::poll(watched, 2, -1) < 0) {
            continue;
        }
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            pending.append(buffer, size_t(count));
            for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                const std::string command = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (command == "clear") {
                    entry.set({});
                } else if (command.rfind("set ", 0) == 0) {
                    entry.set(fromUtf8(unhex(command.substr(4))));
                } else if (command.rfind("focus-to ", 0) == 0) {
                    std::sscanf(command.c_str() + 9, "%ld %lu", &focusAt, &focusTo);
                } else if (command.rfind("close-at ", 0) == 0) {
                    closeAt = std::stol(command.substr(9));
                } else if (command.rfind("exit-at ", 0) == 0) {
                    exitAt = std::stol(command.substr(8));
                } else if (command.rfind("stall-at ", 0) == 0) {
                    std::sscanf(command.c_str() + 9, "%ld %ld", &stallAt, &stallMs);
                }
                sayText();
                say("done");
            }
        }
    }
    XDestroyIC(context);
    XCloseIM(method);
    XCloseDisplay(display);
    return 0;
}
