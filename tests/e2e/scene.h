#pragma once

// What the demo's pictures are judged by, whichever way they were taken: the
// colours of its scene, the discs and lines they form, and where the demo's
// camera puts a point of the world.

// gtest before anything of X11: Xlib defines macros (None, Bool) that clash
// with its names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
    int r;
    int g;
    int b;
};

// A client-area capture; (x, y) with the origin at the top left.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Rgb at(int x, int y) const;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Both captures have the same size and every pixel alike (each channel within
// `levels` of 255); otherwise says how many differ and where the first is,
// and saves both for a look.
::testing::AssertionResult same_picture(const Image& a, const Image& b, int levels = 0);

// Writes a PPM under /tmp for a look after a failure; returns its path.
std::string save_image(const Image& image, const std::string& name);

// Colour classes of the scene, with room for what multisampling blends at edges.
enum class Hue { black, grey, cyan, red, orange, yellow, white, other };
Hue classify(const Rgb& c);
const char* hue_name(Hue hue);

struct Blob {
    int count = 0;
    double x = 0;
    double y = 0;
};

// Pixels whose whole 3 x 3 neighbourhood is of the hue: the inside of the
// drawn discs, not the one-pixel lines of the same colour. Optionally only
// within `radius` of (cx, cy).
Blob solid_blob(const Image& image, Hue hue, double cx = 0, double cy = 0, double radius = -1);
// "N px centred at (x, y)", for failure messages.
std::string where(const Blob& blob);
// Pixels of the hue anywhere, lines included.
int count_hue(const Image& image, Hue hue);
// Whether a pixel of the hue lies within `radius` of (x, y).
bool hue_near(const Image& image, Hue hue, double x, double y, int radius);
std::string describe_near(const Image& image, double x, double y, int radius);

// The orbiting camera of the demo, recomputed here from its definition.
struct Camera {
    double azimuth = 20;
    double elevation = 20;
    double distance = 4;
    int width = 1024;
    int height = 768;
    // Vertical field of view in degrees.
    double fov_y = 45;

    // Client pixel (origin top left) that a world point lands on.
    void project(double wx, double wy, double wz, double* x, double* y) const;
    void eye(double out[3]) const;
    // The world ray through a client pixel: origin (the eye) and direction.
    void ray(double x, double y, double origin[3], double direction[3]) const;
};

void sleep_for(double seconds);

// The bound of a wait for a condition that a test names in seconds, as the
// test waits it: a few times longer. Tests run side by side on a loaded
// two-core machine, where a sanitized build on llvmpipe draws a few frames a
// second, so a bound only ends a wait for what never comes; how fast things
// happen is measured in bench/.
double patience(double seconds);

// Screen positions are predicted from the camera's definition; the demo picks
// and draws on whole pixels, so a few pixels of slack.
constexpr double kPixelTolerance = 3.0;
// The tip and goal discs are about 30 pixels wide at 100 %; nothing of
// theirs lies farther than this from their centre there.
constexpr double kDiscReach = 30.0;
// Solid inside pixels of a disc seen from the start camera number in the
// hundreds; fewer means no disc.
constexpr int kMinDiscPixels = 20;

struct Pixel {
    double x;
    double y;
};

Pixel project(const Camera& camera, double wx, double wy, double wz);

// The tip of the arm (yellow) sits on the goal (orange) at (x, y): the two
// discs coincide, and which one shows is down to the last bit of depth, so
// together they make one disc there, and neither colour shows a disc
// anywhere else.
::testing::AssertionResult tip_on_goal(const Image& image, double x, double y);

// The goal's orange disc is at (x, y), or the tip already covers it there.
::testing::AssertionResult goal_at(const Image& image, double x, double y);

// How many device pixels' worth of the marks a picture holds, each pixel of
// a blended edge (over black or over the grid's grey alike) by its share:
// red beyond blue within `reach` of `at` (the red joints, yellow or orange
// where the gizmos' green is added to them, the yellow tip and the orange
// goal; not the grey grid, the white markers or the green gizmos), and cyan
// beyond red anywhere (the bones, with the gizmos' green added or not).
double red_cover(const Image& image, double x, double y, double reach);
double cyan_cover(const Image& image);

// An orange guide line passes within `radius` of (x, y).
bool orange_line_near(const Image& image, double x, double y, int radius);

// Points of the ground grid, away from the arm, show grey where the camera
// puts them.
::testing::AssertionResult grid_seen_by(const Image& image, const Camera& camera);
void expect_grid_seen_by(const Image& image, const Camera& camera);

// The solver panel (F2) as a picture shows it, read by the colours it keeps
// for one thing each, in the window's top-right quarter, where it goes.
struct SolverPlot {
    // The plot's dark box was found; the rest holds only then.
    bool found = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The threshold's green line across the plot.
    int threshold_row = -1;
    // The curve of the distance: per column of the plot, the topmost row it
    // covers there, or -1.
    std::vector<int> curve_top;
    int curve_pixels = 0;
    // Curve pixels above the threshold's line: distances beyond it.
    int curve_above_threshold = 0;
    // The newest end of the curve, its rightmost column, lies all below the
    // threshold's line.
    bool newest_below_threshold = false;
    // Columns of the plot covered over half its height by a restart's mark.
    int restart_columns = 0;
    // Pixels of the restart's colour above the plot: the state's word.
    int restart_text = 0;
    // Pixels of the panel's own dark grey in the quarter.
    int panel_pixels = 0;
};
SolverPlot solver_plot(const Image& image);
std::string describe(const SolverPlot& plot);

}  // namespace e2e
