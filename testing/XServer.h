#pragma once

// A private X server (Xvfb) for the tests that need what only a real server shows: properties and
// stacking as the window system sees them, read back over a second connection.
#include <xcb/xcb.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tovin::testing {

class XServer {
public:
    // `screen`: width x height x depth, as Xvfb takes it.
    explicit XServer(const std::string& screen = "1024x768x24") {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number, then a newline, once it accepts connections.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~XServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !m_display.empty(); }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// A second client of the server: what it reads has reached the server.
class XObserver {
public:
    // xcb_connect returns a non-null connection even on failure, so connected() tells the outcome
    // and the destructor disconnects either way.
    explicit XObserver(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr)) {}
    ~XObserver() { xcb_disconnect(m_connection); }
    XObserver(const XObserver&) = delete;
    XObserver& operator=(const XObserver&) = delete;

    bool connected() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(const char* name) {
        // The 0 means the atom is created if the server doesn't have it yet. The reply is heap
        // memory owned by the caller, hence the free.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // The first 32-bit value of a window's property, or -1 when the window has none.
    long long cardinal(xcb_window_t window, const char* property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(property), XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        // The wide signed type keeps -1 distinct from real values: a stored 0xFFFFFFFF comes back
        // as 4294967295.
        long long result = -1;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            result = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return result;
    }

    // A window's 32-bit property, at most `words` values of it.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, const char* property,
                                         std::uint32_t words = 64) {
        const xcb_atom_t name = atom(property);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr);
        std::vector<std::uint32_t> result;
        if (reply && reply->format == 32) {
            const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            result.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return result;
    }

    // A window named by a property (WM_TRANSIENT_FOR), or 0.
    xcb_window_t window(xcb_window_t window, const char* property) {
        const std::vector<std::uint32_t> values = cardinals(window, property);
        return values.empty() ? 0 : values.front();
    }

    // Copies the raw bytes without checking type or encoding. The length is counted in 4-byte
    // units, so 1024 caps the text at 4096 bytes.
    std::string utf8(xcb_window_t window, const char* property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::string result;
        if (reply)
            result.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return result;
    }

    xcb_window_t inputFocus() {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t result = reply ? reply->focus : 0;
        std::free(reply);
        return result;
    }

    // What a window manager sends when the frame's close button is clicked.
    void requestClose(xcb_window_t window) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        // No reply is awaited here, so without the flush the event could stay in xcb's output
        // buffer.
        xcb_flush(m_connection);
    }

    xcb_connection_t* connection() const { return m_connection; }

private:
    xcb_connection_t* m_connection;
};

} // namespace tovin::testing
