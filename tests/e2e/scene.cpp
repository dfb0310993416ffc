/*
 * Helpers for end-to-end tests that inspect rendered images of an arm scene. A look-at camera
 * projects world points to pixels and casts rays back through pixels. A colour classifier sorts
 * pixels into a few hues, and the blob, cover and near-point searches built on it back gtest
 * assertions about the grid, the arm's tip and the goal. A separate reader finds a solver plot in
 * the image's top-right quarter by its exact panel colours. Pixels are packed 0xRRGGBB in
 * row-major order, and a failed picture comparison writes both images to PPM files under /tmp.
 */
#include "scene.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

// Used only to turn degrees into radians.
constexpr double kPi = 3.14159265358979323846;

void normalize(double v[3]) {
    double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
}

void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Camera basis: side, up and forward, as a look-at toward the origin with +Y up.
void basis(const Camera& camera, double eye[3], double s[3], double u[3], double f[3]) {
    camera.eye(eye);
    for (int i = 0; i < 3; ++i)
        f[i] = -eye[i];
    normalize(f);
    const double up[3] = {0, 1, 0};
    // Side is forward × up. At an elevation of ±90 degrees forward is parallel to up and this
    // vector vanishes, so the basis only holds short of straight up or down.
    cross(f, up, s);
    normalize(s);
    // No normalize here: side and forward are unit length and perpendicular, so their cross
    // product is already unit length.
    cross(s, f, u);
}

// Grid points seen from every camera used below, away from the arm.
const double kGridPoints[][3] = {{-3, 0, 2.5}, {-2.5, 0, -3}, {2, 0, -4}, {-4, 0, 0.5}};

}  // namespace

// Formats a blob as pixel count and centroid for failure messages.
std::string where(const Blob& b) {
    std::ostringstream text;
    text << b.count << " px centred at (" << b.x << ", " << b.y << ")";
    return text.str();
}

::testing::AssertionResult grid_seen_by(const Image& image, const Camera& camera) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // The first miss turns the result into a failure; each later miss only appends to its message.
    bool seen = true;
    for (const auto& p : kGridPoints) {
        Pixel at = project(camera, p[0], p[1], p[2]);
        // A point that projects off the image is skipped. So is a point with any grey pixel in the
        // 5 x 5 square around it, so only visible points without grey fail.
        if (!image.inside(static_cast<int>(at.x), static_cast<int>(at.y)) ||
            hue_near(image, Hue::grey, at.x, at.y, 2)) {
            continue;
        }
        if (seen)
            result = ::testing::AssertionFailure();
        seen = false;
        result << "grid point (" << p[0] << ", " << p[2] << ") at az " << camera.azimuth << " el "
               << camera.elevation << " d " << camera.distance << ": "
               << describe_near(image, at.x, at.y, 2);
    }
    return result;
}

void expect_grid_seen_by(const Image& image, const Camera& camera) {
    EXPECT_TRUE(grid_seen_by(image, camera));
}

void sleep_for(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Allows at least four times the time and at least ten seconds more. For example, 1 s gives max(4,
// 11) = 11 and 5 s gives max(20, 15) = 20.
double patience(double seconds) {
    return std::max(4 * seconds, seconds + 10);
}

std::string save_image(const Image& image, const std::string& name) {
    // The process id together with this counter gives each saved file its own name within and
    // across test processes.
    static int serial = 0;
    std::string path = "/tmp/ik-demo-e2e-" + std::to_string(getpid()) + "-" +
                       std::to_string(++serial) + "-" + name + ".ppm";
    std::ofstream out(path, std::ios::binary);
    // Binary PPM: a P6 header with maxval 255, then three raw bytes per pixel, row by row; the top
    // byte of each packed pixel is dropped.
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (std::uint32_t p : image.pixels) {
        char rgb[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                       static_cast<char>(p & 0xFF)};
        out.write(rgb, 3);
    }
    return path;
}

::testing::AssertionResult same_picture(const Image& a, const Image& b, int levels) {
    // A size mismatch fails before any pixel is compared, so the loop below can index both images
    // alike.
    if (a.width != b.width || a.height != b.height) {
        return ::testing::AssertionFailure() << "sizes differ: " << a.width << " x " << a.height
                                             << " and " << b.width << " x " << b.height;
    }
    int differing = 0, first = -1;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const std::uint32_t p = a.pixels[i], q = b.pixels[i];
        // Every channel must be within levels. With levels 2, (100,50,0) against (102,47,0)
        // differs by 3 in green and counts as differing.
        const bool alike = std::abs(int((p >> 16) & 0xFF) - int((q >> 16) & 0xFF)) <= levels &&
                           std::abs(int((p >> 8) & 0xFF) - int((q >> 8) & 0xFF)) <= levels &&
                           std::abs(int(p & 0xFF) - int(q & 0xFF)) <= levels;
        if (!alike) {
            ++differing;
            if (first < 0)
                first = static_cast<int>(i);
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    // The first differing index becomes (x, y) by remainder and quotient of the width. For
    // example, width 640 and index 1285 give (5, 2).
    return ::testing::AssertionFailure()
           << differing << " of " << a.pixels.size() << " pixels differ, the first at ("
           << first % a.width << ", " << first / a.width << "); saved as "
           << save_image(a, "same_picture_a") << " and " << save_image(b, "same_picture_b");
}

Rgb Image::at(int x, int y) const {
    // Off-image reads return -1 in every channel, which classify maps to other.
    if (!inside(x, y))
        return {-1, -1, -1};
    std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

// The bands do not overlap, so the order of tests does not change the result. (50,52,48) is grey
// and (8,8,8) is black, while (20,20,20) falls between the black and grey bands and is other.
Hue classify(const Rgb& c) {
    auto low = [](int v) { return v <= 40; };
    auto high = [](int v) { return v >= 200; };
    if (c.r < 0)
        return Hue::other;
    if (c.r <= 12 && c.g <= 12 && c.b <= 12)
        return Hue::black;
    if (std::abs(c.r - c.g) <= 6 && std::abs(c.g - c.b) <= 6 && c.r >= 30 && c.r <= 75)
        return Hue::grey;
    if (low(c.r) && high(c.g) && high(c.b))
        return Hue::cyan;
    if (high(c.r) && low(c.g) && low(c.b))
        return Hue::red;
    if (high(c.r) && c.g >= 100 && c.g <= 160 && low(c.b))
        return Hue::orange;
    if (high(c.r) && high(c.g) && low(c.b))
        return Hue::yellow;
    if (high(c.r) && high(c.g) && high(c.b))
        return Hue::white;
    return Hue::other;
}

const char* hue_name(Hue hue) {
    switch (hue) {
        case Hue::black:
            return "black";
        case Hue::grey:
            return "grey";
        case Hue::cyan:
            return "cyan";
        case Hue::red:
            return "red";
        case Hue::orange:
            return "orange";
        case Hue::yellow:
            return "yellow";
        case Hue::white:
            return "white";
        default:
            return "other";
    }
}

// Only pixels whose whole 3 x 3 neighbourhood has the hue count, so blended disc edges and
// one-pixel lines are ignored. The outermost rows and columns are skipped so that neighbourhood
// stays on the image. A negative radius turns off the distance filter.
Blob solid_blob(const Image& image, Hue hue, double cx, double cy, double radius) {
    Blob blob;
    double sx = 0, sy = 0;
    for (int y = 1; y + 1 < image.height; ++y) {
        for (int x = 1; x + 1 < image.width; ++x) {
            if (radius >= 0 && std::hypot(x - cx, y - cy) > radius)
                continue;
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy) {
                for (int dx = -1; dx <= 1 && all; ++dx)
                    all = classify(image.at(x + dx, y + dy)) == hue;
            }
            if (all) {
                ++blob.count;
                sx += x;
                sy += y;
            }
        }
    }
    // With no pixel found, the blob keeps its default centre and only its count of zero is
    // meaningful.
    if (blob.count > 0) {
        blob.x = sx / blob.count;
        blob.y = sy / blob.count;
    }
    return blob;
}

int count_hue(const Image& image, Hue hue) {
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            n += classify(image.at(x, y)) == hue ? 1 : 0;
    }
    return n;
}

// Searches the (2·radius+1)² square around the rounded point and stops at the first match.
bool hue_near(const Image& image, Hue hue, double x, double y, int radius) {
    int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (classify(image.at(cx + dx, cy + dy)) == hue)
                return true;
        }
    }
    return false;
}

// One text line per row of the square; off-image pixels print as -1,-1,-1.
std::string describe_near(const Image& image, double x, double y, int radius) {
    std::ostringstream text;
    int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    text << "pixels around (" << cx << ", " << cy << "):";
    for (int dy = -radius; dy <= radius; ++dy) {
        text << "\n ";
        for (int dx = -radius; dx <= radius; ++dx) {
            Rgb c = image.at(cx + dx, cy + dy);
            text << " " << c.r << "," << c.g << "," << c.b;
        }
    }
    return text.str();
}

void Camera::eye(double out[3]) const {
    // Azimuth turns about Y from +X toward +Z, and elevation lifts above the XZ plane. For
    // example, azimuth 0, elevation 0 and distance 10 put the eye at (10, 0, 0).
    double a = azimuth * kPi / 180, b = elevation * kPi / 180;
    out[0] = distance * std::cos(a) * std::cos(b);
    out[1] = distance * std::sin(b);
    out[2] = distance * std::sin(a) * std::cos(b);
}

void Camera::project(double wx, double wy, double wz, double* x, double* y) const {
    double e[3], s[3], u[3], f[3];
    basis(*this, e, s, u, f);
    double d[3] = {wx - e[0], wy - e[1], wz - e[2]};
    // The result means something only for points in front of the eye, where depth > 0. At zero
    // depth the divisions below give non-finite coordinates.
    double depth = dot(d, f);
    double t = std::tan(fov_y / 2 * kPi / 180);
    double aspect = static_cast<double>(width) / height;
    // Dividing by depth and by the half-height tangent gives coordinates in [-1, 1] across the
    // view; x is further divided by the aspect ratio.
    double nx = dot(d, s) / depth / (t * aspect);
    double ny = dot(d, u) / depth / t;
    *x = (nx + 1) / 2 * width;
    *y = (1 - ny) / 2 * height;
}

void Camera::ray(double x, double y, double origin[3], double direction[3]) const {
    double s[3], u[3], f[3];
    basis(*this, origin, s, u, f);
    double t = std::tan(fov_y / 2 * kPi / 180);
    double aspect = static_cast<double>(width) / height;
    // Inverse of project: the pixel goes back to [-1, 1] coordinates, and the ray from the eye
    // through it is built from the same basis and field of view.
    double nx = x / width * 2 - 1, ny = 1 - y / height * 2;
    for (int i = 0; i < 3; ++i)
        direction[i] = f[i] + s[i] * nx * t * aspect + u[i] * ny * t;
    normalize(direction);
}

// The tip of the arm (yellow) sits on the goal (orange) at (x, y): the two
// discs coincide, and which one shows is down to the last bit of depth, so
// together they make one disc there, and neither colour shows a disc
// anywhere else.
::testing::AssertionResult tip_on_goal(const Image& image, double x, double y) {
    Blob yellow = solid_blob(image, Hue::yellow);
    Blob orange = solid_blob(image, Hue::orange);
    int count = yellow.count + orange.count;
    // The discs grow with the screen's scale: what they cover says how far
    // they reach, half as far again for a disc that shows in part.
    const double reach =
        std::max(kDiscReach, 1.5 * std::sqrt(count / 3.14159265358979) + kPixelTolerance);
    Blob yellow_here = solid_blob(image, Hue::yellow, x, y, reach);
    Blob orange_here = solid_blob(image, Hue::orange, x, y, reach);
    // The centroid of both colours together, weighted by pixel count, stands for the single
    // combined disc.
    double cx = count > 0 ? (yellow.x * yellow.count + orange.x * orange.count) / count : 0;
    double cy = count > 0 ? (yellow.y * yellow.count + orange.y * orange.count) / count : 0;
    // Equal near and total counts mean no solid yellow or orange lies beyond the reach anywhere in
    // the image.
    bool ok = count >= kMinDiscPixels && yellow_here.count == yellow.count &&
              orange_here.count == orange.count && std::hypot(cx - x, cy - y) <= kPixelTolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected the tip on the goal at (" << x << ", " << y << "); yellow " << where(yellow)
           << ", orange " << where(orange) << " (image " << image.width << "x" << image.height
           << ")";
}

// The goal's orange disc is at (x, y), or the tip already covers it there.
// The tip may cover part of it, which moves the centre of what shows.
::testing::AssertionResult goal_at(const Image& image, double x, double y) {
    // The orange disc alone, close to the point, passes first. Otherwise the tip may be covering
    // it, which tip_on_goal checks over the whole image.
    Blob orange = solid_blob(image, Hue::orange, x, y, kDiscReach);
    if (orange.count >= kMinDiscPixels && std::hypot(orange.x - x, orange.y - y) <= 8.0)
        return ::testing::AssertionSuccess();
    if (tip_on_goal(image, x, y))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected the goal at (" << x << ", " << y << "); orange near it " << where(orange)
           << ", yellow " << where(solid_blob(image, Hue::yellow));
}

// Each pixel within reach adds its red excess over blue, scaled to 0..1. Pure red adds 1 and
// (200,0,100) adds about 0.39. Every pixel is visited, not just the circle's bounding box.
double red_cover(const Image& image, double x, double y, double reach) {
    double cover = 0;
    for (int py = 0; py < image.height; ++py) {
        for (int px = 0; px < image.width; ++px) {
            const Rgb c = image.at(px, py);
            if (std::hypot(px - x, py - y) <= reach)
                cover += std::max(c.r - c.b, 0) / 255.0;
        }
    }
    return cover;
}

double cyan_cover(const Image& image) {
    double cover = 0;
    for (const std::uint32_t p : image.pixels) {
        const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        // Adds how far the weaker of green and blue exceeds red, over the whole image, with no
        // distance limit.
        cover += std::max(std::min(g, b) - r, 0) / 255.0;
    }
    return cover;
}

// One-pixel lines come out of multisampling spread over two pixels at about
// half strength; the hue holds: red twice green, no blue.
bool orange_line_near(const Image& image, double x, double y, int radius) {
    int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            Rgb c = image.at(cx + dx, cy + dy);
            // For example, (120,60,0): red ≥ 60, |120 − 120| = 0 ≤ 30 and blue 0 ≤ 15, so it
            // matches.
            if (c.r >= 60 && std::abs(2 * c.g - c.r) <= c.r / 4 && c.b <= c.r / 8)
                return true;
        }
    }
    return false;
}

Pixel project(const Camera& camera, double wx, double wy, double wz) {
    Pixel p;
    camera.project(wx, wy, wz, &p.x, &p.y);
    return p;
}

namespace {

// Exact match only, with no tolerance.
bool rgb_is(const Rgb& c, int r, int g, int b) {
    return c.r == r && c.g == g && c.b == b;
}

// The panel's colours, each kept for one thing: exact, as the panel is copied
// to the window pixel for pixel.
bool plot_dark(const Rgb& c) {
    return rgb_is(c, 8, 8, 8);
}
bool threshold_green(const Rgb& c) {
    return rgb_is(c, 80, 200, 80);
}
bool curve_blue(const Rgb& c) {
    return rgb_is(c, 0, 200, 255);
}
bool restart_orange(const Rgb& c) {
    return rgb_is(c, 255, 110, 60);
}

}  // namespace

SolverPlot solver_plot(const Image& image) {
    SolverPlot plot;
    // The search covers the top-right quarter, keeping a one-pixel margin so every 3 x 3
    // neighbourhood stays inside the image.
    const int left = image.width / 2, bottom = image.height / 2;
    // The plot's box: where its dark fills whole 3 x 3 neighbourhoods, which
    // the scene's blended edges never do.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 1; y + 1 < bottom; ++y) {
        for (int x = left + 1; x + 1 < image.width; ++x) {
            const Rgb c = image.at(x, y);
            // Counts the panel's (20,20,20) background pixel by pixel, found or not; describe
            // reports it even when no plot is found.
            plot.panel_pixels += rgb_is(c, 20, 20, 20);
            bool solid = true;
            for (int dy = -1; dy <= 1 && solid; ++dy) {
                for (int dx = -1; dx <= 1 && solid; ++dx)
                    solid = plot_dark(image.at(x + dx, y + dy));
            }
            if (solid) {
                // The box is half-open, [x0, x1) x [y0, y1), so it spans each solid pixel's whole
                // neighbourhood.
                x0 = std::min(x0, x - 1);
                y0 = std::min(y0, y - 1);
                x1 = std::max(x1, x + 2);
                y1 = std::max(y1, y + 2);
            }
        }
    }
    // A box narrower than 50 or shorter than 20 leaves found false, with only panel_pixels filled
    // in.
    if (x1 < 0 || x1 - x0 < 50 || y1 - y0 < 20)
        return plot;
    plot.found = true;
    plot.x0 = x0;
    plot.y0 = y0;
    plot.x1 = x1;
    plot.y1 = y1;
    int best = 0;
    // The threshold is the row with the most green pixels; a tie keeps the upper row. With no
    // green at all, threshold_row keeps its initial value.
    for (int y = y0; y < y1; ++y) {
        int green = 0;
        for (int x = x0; x < x1; ++x)
            green += threshold_green(image.at(x, y));
        if (green > best) {
            best = green;
            plot.threshold_row = y;
        }
    }
    // Holds the topmost blue row for each column of the box, or -1 where the column has no curve.
    plot.curve_top.assign(static_cast<std::size_t>(x1 - x0), -1);
    int newest = -1;
    for (int x = x0; x < x1; ++x) {
        int orange = 0;
        for (int y = y0; y < y1; ++y) {
            const Rgb c = image.at(x, y);
            orange += restart_orange(c);
            if (!curve_blue(c))
                continue;
            ++plot.curve_pixels;
            if (plot.threshold_row >= 0 && y < plot.threshold_row)
                ++plot.curve_above_threshold;
            if (plot.curve_top[x - x0] < 0)
                plot.curve_top[x - x0] = y;
            // Ends as the rightmost column holding any curve pixel.
            newest = x;
        }
        // A column counts as a restart when more than half its height is orange. For example, a
        // 40-row box needs 21 orange pixels.
        plot.restart_columns += 2 * orange > y1 - y0;
    }
    // The curve's newest point is below the threshold when its top in the rightmost curve column
    // has a larger row number than the threshold row.
    if (newest >= 0 && plot.threshold_row >= 0)
        plot.newest_below_threshold = plot.curve_top[newest - x0] > plot.threshold_row;
    // Orange in the right half above the box counts toward restart_text, separately from the
    // restart columns inside the box.
    for (int y = 0; y < y0; ++y) {
        for (int x = left; x < image.width; ++x)
            plot.restart_text += restart_orange(image.at(x, y));
    }
    return plot;
}

// Prints the box as half-open ranges, matching how solver_plot builds it.
std::string describe(const SolverPlot& plot) {
    std::ostringstream text;
    text << "panel pixels " << plot.panel_pixels;
    if (!plot.found)
        return text.str() + ", no plot found";
    text << ", plot [" << plot.x0 << ", " << plot.x1 << ") x [" << plot.y0 << ", " << plot.y1
         << "), threshold at row " << plot.threshold_row << ", curve " << plot.curve_pixels
         << " px (" << plot.curve_above_threshold << " above the threshold, newest "
         << (plot.newest_below_threshold ? "below" : "not below") << " it), restart columns "
         << plot.restart_columns << ", restart text " << plot.restart_text << " px";
    return text.str();
}

}  // namespace e2e
