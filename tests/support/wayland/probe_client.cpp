// A Wayland window that reports what it receives, for the harness's own
// tests: an xdg-shell toplevel with app_id "wayland-probe", filled with one
// colour, that prints one line per input event to standard output and exits 0
// when the compositor asks it to close.
//
//   wayland_probe TITLE [RRGGBB] [WIDTHxHEIGHT]
//
// With a size, the window asks for exactly that size (minimum = maximum),
// which sway takes as a window to float; without one it takes the size the
// compositor configures.
//
// Lines: "configure W H", "drawn W H" for each buffer of a new size,
// "enter X Y", "motion X Y" (surface coordinates), "leave", "button CODE
// STATE", "axis AXIS VALUE", "axis_discrete AXIS STEPS", "keyboard_enter",
// "key CODE STATE" (evdev codes), "modifiers DEPRESSED LATCHED LOCKED GROUP",
// "close".

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "xdg-shell-client-protocol.h"

namespace {

// One instance lives in main and is handed to every listener as its data pointer. fixed_width and
// fixed_height come from the WIDTHxHEIGHT argument, pending_width and pending_height from the
// latest toplevel configure, and width and height give the size of the buffer last attached.
struct Probe {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wm_base = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // Replaced by argv[2] masked to 24 bits; the alpha byte is added when a buffer is filled.
    std::uint32_t colour = 0x336699;
    int fixed_width = 0;
    int fixed_height = 0;
    // Zero means the compositor leaves that side to the client, and on_surface_configure then
    // falls back to fixed_width/fixed_height or 320x240.
    int pending_width = 0;
    int pending_height = 0;
    // make_buffer reads these, so on_surface_configure sets them before it calls make_buffer.
    int width = 0;
    int height = 0;
    // Set once the first buffer is attached; a later configure of the same size then commits
    // without drawing again.
    bool shown = false;
    // Set by the close event; it stops the dispatch loop in main and selects exit status 0.
    bool closed = false;
    // Buffers the compositor has not let go of yet, freed at the end.
    std::map<wl_buffer*, struct Buffer*> buffers;
};

// What the buffer needs to be unmapped once the compositor lets go of it.
struct Buffer {
    // The probe lets the release handler reach probe->buffers; pixels and size are exactly the
    // arguments munmap needs.
    Probe* probe = nullptr;
    void* pixels = nullptr;
    size_t size = 0;
};

// Called from the release handler and from main's final sweep, so a buffer is freed exactly once
// and the map never keeps a dangling entry. The map entry is erased by its wl_buffer key before
// that buffer is destroyed.
void free_buffer(wl_buffer* buffer, Buffer* memory) {
    munmap(memory->pixels, memory->size);
    memory->probe->buffers.erase(buffer);
    delete memory;
    wl_buffer_destroy(buffer);
}

// The compositor has stopped reading this buffer, so its memory can go.
void on_buffer_release(void* data, wl_buffer* buffer) {
    free_buffer(buffer, static_cast<Buffer*>(data));
}

const wl_buffer_listener kBufferListener = {on_buffer_release};

// A buffer of the probe's size in its colour, or null.
wl_buffer* make_buffer(Probe* probe) {
    // XRGB8888 uses 4 bytes per pixel; at 320x240 the stride is 1280 and the size is 307200 bytes.
    const int stride = probe->width * 4;
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(probe->height);
    // An anonymous file that the compositor maps through the pool; MFD_CLOEXEC keeps it out of
    // child processes.
    const int fd = memfd_create("wayland-probe", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
        return nullptr;
    // MAP_SHARED so that the fill written below reaches the file the compositor reads.
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* words = static_cast<std::uint32_t*>(pixels);
    // Each 32-bit word is one pixel, so size / 4 pixels are filled with the opaque colour.
    for (size_t i = 0; i < size / 4; ++i)
        words[i] = 0xFF000000u | probe->colour;
    // By the wl_shm protocol, buffers outlive the pool they came from, and the client mapping
    // stays valid after close, so the pool and the fd are released at once.
    wl_shm_pool* pool = wl_shm_create_pool(probe->shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, probe->width, probe->height, stride,
                                                  WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    // Registered both in the map and as listener data, so either the release event or the shutdown
    // sweep can free it.
    auto* memory = new Buffer{probe, pixels, size};
    probe->buffers[buffer] = memory;
    wl_buffer_add_listener(buffer, &kBufferListener, memory);
    return buffer;
}

// xdg_wm_base requires a pong for every ping.
void on_ping(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener = {on_ping};

// Ends a configure sequence. xdg-shell requires the ack before the commit. The size is pending,
// then fixed, then 320x240: run with 200x100, a configure of 0 0 draws 200x100, while a tiled
// configure of 640 480 draws 640x480.
void on_surface_configure(void* data, xdg_surface* shell_surface, uint32_t serial) {
    auto* probe = static_cast<Probe*>(data);
    xdg_surface_ack_configure(shell_surface, serial);
    int width = probe->pending_width > 0 ? probe->pending_width : probe->fixed_width;
    int height = probe->pending_height > 0 ? probe->pending_height : probe->fixed_height;
    if (width <= 0 || height <= 0) {
        width = 320;
        height = 240;
    }
    // The same size is already on screen, so only a commit is sent to apply the ack; "drawn" is
    // printed once per new size.
    if (probe->shown && width == probe->width && height == probe->height) {
        wl_surface_commit(probe->surface);
        return;
    }
    probe->width = width;
    probe->height = height;
    // A new size needs a new buffer; the previous one is freed when the compositor releases it.
    wl_buffer* buffer = make_buffer(probe);
    if (buffer == nullptr) {
        std::fprintf(stderr, "wayland_probe: no buffer of %dx%d\n", width, height);
        // Without a buffer the window can never be mapped, so the probe exits with status 1.
        std::exit(1);
    }
    wl_surface_attach(probe->surface, buffer, 0, 0);
    // The whole surface is damaged because the entire buffer is new.
    wl_surface_damage(probe->surface, 0, 0, width, height);
    wl_surface_commit(probe->surface);
    std::printf("drawn %d %d\n", width, height);
    probe->shown = true;
}

const xdg_surface_listener kSurfaceListener = {on_surface_configure};

// Only records the size; the xdg_surface configure that ends this same sequence acts on it. Zeros
// are printed as received.
void on_toplevel_configure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* probe = static_cast<Probe*>(data);
    probe->pending_width = width;
    probe->pending_height = height;
    std::printf("configure %d %d\n", width, height);
}

// main finishes the current dispatch and then tears everything down.
void on_toplevel_close(void* data, xdg_toplevel*) {
    static_cast<Probe*>(data)->closed = true;
    std::printf("close\n");
}

// Filled only so that the table has one entry per event.
void on_toplevel_bounds(void*, xdg_toplevel*, int32_t, int32_t) {}

void on_toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {on_toplevel_configure, on_toplevel_close,
                                                 on_toplevel_bounds, on_toplevel_capabilities};

// wl_fixed_t values are converted to double; %g prints 10 rather than 10.000000.
void on_pointer_enter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    std::printf("enter %g %g\n", wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void on_pointer_leave(void*, wl_pointer*, uint32_t, wl_surface*) {
    std::printf("leave\n");
}

void on_pointer_motion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    std::printf("motion %g %g\n", wl_fixed_to_double(x), wl_fixed_to_double(y));
}

// button is an evdev code; state is 1 when pressed and 0 when released.
void on_pointer_button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    std::printf("button %u %u\n", button, state);
}

void on_pointer_axis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
    std::printf("axis %u %g\n", axis, wl_fixed_to_double(value));
}

// Frame, axis source and axis stop events print nothing.
void on_pointer_frame(void*, wl_pointer*) {}

void on_pointer_axis_source(void*, wl_pointer*, uint32_t) {}

void on_pointer_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}

// steps counts wheel clicks and is signed by direction.
void on_pointer_axis_discrete(void*, wl_pointer*, uint32_t axis, int32_t steps) {
    std::printf("axis_discrete %u %d\n", axis, steps);
}

// Not sent: the seat is bound below version 8.
void on_pointer_axis_value120(void*, wl_pointer*, uint32_t, int32_t) {}

// Entries must follow the order of the wl_pointer events.
const wl_pointer_listener kPointerListener = {
    on_pointer_enter,         on_pointer_leave,        on_pointer_motion,      on_pointer_button,
    on_pointer_axis,          on_pointer_frame,        on_pointer_axis_source, on_pointer_axis_stop,
    on_pointer_axis_discrete, on_pointer_axis_value120};

// The keymap is never read; closing the fd keeps it from leaking.
void on_keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    close(fd);
}

void on_keyboard_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
    std::printf("keyboard_enter\n");
}

void on_keyboard_leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}

// key is an evdev code; state is 1 when pressed and 0 when released.
void on_key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    std::printf("key %u %u\n", key, state);
}

void on_modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                  uint32_t locked, uint32_t group) {
    std::printf("modifiers %u %u %u %u\n", depressed, latched, locked, group);
}

void on_repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {on_keymap, on_keyboard_enter, on_keyboard_leave,
                                                on_key,    on_modifiers,      on_repeat_info};

// Each device object is made only the first time its capability appears, so a repeated
// capabilities event creates no duplicates.
void on_capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* probe = static_cast<Probe*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && probe->pointer == nullptr) {
        probe->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(probe->pointer, &kPointerListener, probe);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && probe->keyboard == nullptr) {
        probe->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(probe->keyboard, &kKeyboardListener, probe);
    }
}

void on_seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {on_capabilities, on_seat_name};

// The probe binds wl_compositor at version 4 and wl_shm and xdg_wm_base at version 1. It binds
// only the first wl_seat; a second seat announced later is ignored.
void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version) {
    auto* probe = static_cast<Probe*>(data);
    const std::string which = interface;
    if (which == wl_compositor_interface.name) {
        probe->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (which == wl_shm_interface.name) {
        probe->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (which == xdg_wm_base_interface.name) {
        probe->wm_base =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        // The listener is attached at bind time because a ping can arrive at any point after that.
        xdg_wm_base_add_listener(probe->wm_base, &kWmBaseListener, probe);
    } else if (which == wl_seat_interface.name && probe->seat == nullptr) {
        // Version 5 to 7 send axis_discrete; 8 replaces it with axis_value120.
        probe->seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, version < 7 ? version : 7));
        // The capabilities event arrives in a later dispatch, and on_capabilities creates the
        // pointer and the keyboard there.
        wl_seat_add_listener(probe->seat, &kSeatListener, probe);
    }
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

}  // namespace

// main parses the arguments and connects. It makes one roundtrip to collect globals, then creates
// the toplevel and commits it empty. It dispatches events until close and then destroys
// everything.
int main(int argc, char** argv) {
    // Each line reaches the reading test as soon as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Status 2 marks a usage error, 1 a runtime failure.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TITLE [RRGGBB] [WIDTHxHEIGHT]\n", argv[0]);
        return 2;
    }
    Probe probe;
    // Parsed as hex: "ff8800" gives 0xFF8800, text that is not hex gives 0 (black), and the mask
    // keeps the low 24 bits of a longer value.
    if (argc > 2)
        probe.colour = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 16)) & 0xFFFFFF;
    // Both numbers must be read: "640x" stops the probe with status 2.
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &probe.fixed_width, &probe.fixed_height) != 2) {
        std::fprintf(stderr, "wayland_probe: size must be WIDTHxHEIGHT (got %s)\n", argv[3]);
        return 2;
    }
    // A null name makes libwayland use WAYLAND_DISPLAY from the environment.
    probe.display = wl_display_connect(nullptr);
    if (probe.display == nullptr) {
        std::fprintf(stderr, "wayland_probe: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(probe.display);
    wl_registry_add_listener(registry, &kRegistryListener, &probe);
    // The roundtrip returns only after the server has announced its globals, so the check below
    // sees all of them.
    wl_display_roundtrip(probe.display);
    // A seat is optional: without one the probe simply prints no input lines.
    if (probe.compositor == nullptr || probe.shm == nullptr || probe.wm_base == nullptr) {
        std::fprintf(stderr,
                     "wayland_probe: compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }
    probe.surface = wl_compositor_create_surface(probe.compositor);
    probe.shell_surface = xdg_wm_base_get_xdg_surface(probe.wm_base, probe.surface);
    xdg_surface_add_listener(probe.shell_surface, &kSurfaceListener, &probe);
    probe.toplevel = xdg_surface_get_toplevel(probe.shell_surface);
    xdg_toplevel_add_listener(probe.toplevel, &kToplevelListener, &probe);
    xdg_toplevel_set_app_id(probe.toplevel, "wayland-probe");
    xdg_toplevel_set_title(probe.toplevel, argv[1]);
    if (probe.fixed_width > 0 && probe.fixed_height > 0) {
        xdg_toplevel_set_min_size(probe.toplevel, probe.fixed_width, probe.fixed_height);
        xdg_toplevel_set_max_size(probe.toplevel, probe.fixed_width, probe.fixed_height);
    }
    // The first commit carries no buffer. xdg-shell forbids attaching one before the first
    // configure, and this commit asks for it.
    wl_surface_commit(probe.surface);
    // Blocks for events; a negative result means the connection failed.
    while (!probe.closed && wl_display_dispatch(probe.display) >= 0) {
    }
    // The loop ended without a close event, so the connection was lost.
    if (!probe.closed) {
        std::fprintf(stderr, "wayland_probe: lost the compositor (error %d)\n",
                     wl_display_get_error(probe.display));
        return 1;
    }
    // Everything made goes before the connection does, so that a leak check
    // finds nothing left.
    while (!probe.buffers.empty())
        free_buffer(probe.buffers.begin()->first, probe.buffers.begin()->second);
    // Objects are destroyed before those they were created from, and the display goes last.
    xdg_toplevel_destroy(probe.toplevel);
    xdg_surface_destroy(probe.shell_surface);
    wl_surface_destroy(probe.surface);
    if (probe.pointer != nullptr)
        wl_pointer_destroy(probe.pointer);
    if (probe.keyboard != nullptr)
        wl_keyboard_destroy(probe.keyboard);
    if (probe.seat != nullptr)
        wl_seat_destroy(probe.seat);
    xdg_wm_base_destroy(probe.wm_base);
    wl_shm_destroy(probe.shm);
    wl_compositor_destroy(probe.compositor);
    wl_registry_destroy(registry);
    wl_display_disconnect(probe.display);
    return 0;
}
