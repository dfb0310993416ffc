/*
 * Paints the solver panel into a CPU image with FreeType text, uploads it to a layer and copies it
 * over the window. State holds the font, glyphs, layer, image and the layout in pixels. draw opens
 * the font once, reruns lay_out whenever the layout scale differs from the last one (the first
 * draw included, as scale starts at 0), then paint redraws the whole image from the panel. lay_out
 * sizes the image from the same rows paint walks, so the two must change together. If the face is
 * null after the one open, every draw returns at once.
 */
#include "app/solver_panel_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/arm.h"
#include "app/dejavu_sans.h"
#include "app/overlay_image.h"

namespace {

using Overlay::border_colour;
using Overlay::Box;
using Overlay::ceil_pixels;
using Overlay::Colour;
using Overlay::font_size;
using Overlay::Image;
using Overlay::line_spacing;
using Overlay::margin_size;
using Overlay::padding_size;
using Overlay::panel_colour;
using Overlay::to_pixels;

constexpr Colour label_colour = Overlay::quiet_text_colour;
constexpr Colour value_colour = Overlay::bright_text_colour;
// Each of these is drawn only where it means what its name says, so that
// a picture of the panel can be read by its colours.
constexpr Colour converged_colour{80, 200, 80};
constexpr Colour restart_colour{255, 110, 60};
constexpr Colour curve_colour{0, 200, 255};
constexpr Colour plot_colour{8, 8, 8};
constexpr Colour decade_colour{40, 40, 40};
constexpr Colour bar_colour{0, 110, 0};
constexpr Colour tick_colour{255, 255, 255};

// In pixels at 100 % scaling; the font, lines, margin and padding are the help's.
constexpr float column_gap = 16.0f;
constexpr float plot_width = 240.0f;
constexpr float plot_height_size = 72.0f;
constexpr float bar_length = 110.0f;
constexpr float bar_height = 8.0f;
constexpr float tick_width = 2.0f;
// The decades' and the threshold's lines stay one pixel of the window at any
// scale, as the scene's one-pixel lines do; the curve is a mark and grows.
constexpr int hairline = 1;

const char* const caption = "distance, last 5 s, log scale";

// Each byte becomes one code point, so the text is taken as ASCII.
std::u32string widen(const std::string& text) {
    return std::u32string(text.begin(), text.end());
}

// One decimal and a degree sign, as the bars' value column shows it; lay_out reserves room for
// "-359.9°".
std::u32string degrees(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return widen(text) + U'\u00B0';
}

Colour state_colour(SolverState state) {
    switch (state) {
        case SolverState::converged:
            return converged_colour;
        case SolverState::restarted:
            return restart_colour;
        case SolverState::solving:
            break;
    }
    return value_colour;
}

// A line `thickness` pixels wide from (x0, y0) to (x1, y1), as squares along it.
void draw_line(Image& image, const Box& clip, double x0, double y0, double x1, double y1,
               int thickness, Colour colour) {
    const double steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1.0});
    // Subtracting half the thickness centres each square on the line.
    const int half = thickness / 2;
    for (int i = 0; i <= static_cast<int>(steps); ++i) {
        const double t = i / steps;
        const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t)) - half;
        const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t)) - half;
        // Each square is cut to `clip`, so the curve never paints past the plot.
        image.fill(Box{std::max(x, clip.x0), std::max(y, clip.y0), std::min(x + thickness, clip.x1),
                       std::min(y + thickness, clip.y1)},
                   colour);
    }
}

}  // namespace

struct SolverPanelView::State {
    Overlay::Font font;
    // Set before opening, so a failed open is not retried every frame.
    bool font_tried = false;
    Overlay::Glyphs glyphs;
    Overlay::Layer layer;
    Image image;

    // The layout at `scale` (0 before the first draw), in the panel's pixels.
    float scale = 0.0f;
    int margin = 0;
    int inset = 0;
    int line = 0;
    int values_x = 0;
    int plot_w = 0;
    int plot_h = 0;
    int bar_w = 0;
    int bar_h = 0;
    int tick = 0;

    bool lay_out(float new_scale, const SolverPanel& panel) {
        if (!glyphs.set_size(font.face(), font_size * new_scale))
            return false;
        scale = new_scale;
        margin = to_pixels(margin_size * scale);
        // The 1 leaves room for the one-pixel border that paint draws outside the inside box.
        inset = 1 + to_pixels(padding_size * scale);
        // At least the glyphs' full height, so lines of text never overlap at small scales.
        line = std::max(to_pixels(font_size * line_spacing * scale),
                        glyphs.ascent() + glyphs.descent());
        plot_w = to_pixels(plot_width * scale);
        plot_h = to_pixels(plot_height_size * scale);
        bar_w = to_pixels(bar_length * scale);
        bar_h = std::max(to_pixels(bar_height * scale), 1);
        tick = std::max(to_pixels(tick_width * scale), 1);
        FT_Pos labels = 0;
        for (const PanelLine& l : panel.lines())
            labels = std::max(labels, glyphs.advance_of(widen(l.label)));
        for (const JointBar& bar : panel.joints)
            labels = std::max(labels, glyphs.advance_of(widen(bar.name)));
        const int gap = to_pixels(column_gap * scale);
        // Values start one gap right of the widest label, counting joint names as well as line
        // labels.
        values_x = inset + ceil_pixels(labels) + gap;
        // Room for the longest values the panel writes.
        const FT_Pos values =
            std::max({glyphs.advance_of(U"1000 this frame"), glyphs.advance_of(U"100 of 100"),
                      glyphs.advance_of(U"0.000999")});
        const int text_width = values_x + ceil_pixels(values);
        const int bars_width =
            values_x + bar_w + gap + ceil_pixels(glyphs.advance_of(U"-359.9\u00B0"));
        const int caption_width = inset + ceil_pixels(glyphs.advance_of(widen(caption)));
        const int width = std::max({text_width, bars_width, caption_width, inset + plot_w}) + inset;
        // One row per text line, one for the caption and one per bar; height adds the plot and
        // half a line below it, as paint steps down.
        const int rows =
            static_cast<int>(panel.lines().size()) + 1 + static_cast<int>(panel.joints.size());
        const int height = 2 * inset + line * rows + plot_h + line / 2;
        image.resize(width, height);
        return true;
    }

    // The baseline of a text line whose top is `top`.
    int baseline(int top) const {
        return top + (line - glyphs.ascent() - glyphs.descent()) / 2 + glyphs.ascent();
    }

    void paint(const SolverPanel& panel) {
        const Box inside{1, 1, image.width - 1, image.height - 1};
        // The whole image in the border colour, then all but its outer ring of pixels in the panel
        // colour, leaves a one-pixel border.
        image.fill(Box{0, 0, image.width, image.height}, border_colour);
        image.fill(inside, panel_colour);
        int top = inset;
        for (const PanelLine& l : panel.lines()) {
            const int base = baseline(top);
            glyphs.draw_text(widen(l.label), inset, base, label_colour, inside, image);
            Colour colour = value_colour;
            if (l.label == "state")
                colour = state_colour(panel.state);
            else if (l.label == "distance")
                colour = curve_colour;
            else if (l.label == "threshold")
                colour = converged_colour;
            glyphs.draw_text(widen(l.value), values_x, base, colour, inside, image);
            top += line;
        }
        glyphs.draw_text(widen(caption), inset, baseline(top), label_colour, inside, image);
        top += line;
        paint_plot(panel, Box{inset, top, inset + plot_w, top + plot_h}, inside);
        top += plot_h + line / 2;
        for (const JointBar& bar : panel.joints) {
            const int base = baseline(top);
            glyphs.draw_text(widen(bar.name), inset, base, label_colour, inside, image);
            const int bar_top = top + (line - bar_h) / 2;
            image.fill(Box{values_x, bar_top, values_x + bar_w, bar_top + bar_h}, bar_colour);
            const int at =
                values_x + static_cast<int>(std::lround(bar.fraction() * (bar_w - tick)));
            // The tick stands one pixel above and below the bar.
            image.fill(Box{at, bar_top - 1, at + tick, bar_top + bar_h + 1}, tick_colour);
            glyphs.draw_text(degrees(bar.value), values_x + bar_w + to_pixels(column_gap * scale),
                             base, value_colour, inside, image);
            top += line;
        }
    }

    void paint_plot(const SolverPanel& panel, const Box& plot, const Box& inside) {
        image.fill(plot, plot_colour);
        const int w = plot.x1 - plot.x0, h = plot.y1 - plot.y0;
        auto row_of = [&](float distance) {
            // Height 0 maps to the bottom row plot.y1 - 1 and height 1 to plot.y0.
            return plot.y1 - 1 - static_cast<int>(std::lround(plot_height(distance) * (h - 1)));
        };
        auto column_of = [&](double seconds) {
            const double age = (panel.now - seconds) / SolverPanel::plot_seconds;
            // Age 0 lands on the right column and an age of plot_seconds on plot.x0; kept a double
            // so the curve's ends are not rounded before drawing.
            return plot.x1 - 1 - (w - 1) * age;
        };
        // A line at each tenfold step from ten times plot_low up to below plot_high; the two ends
        // are the plot's own edges.
        for (float decade = SolverPanel::plot_low * 10.0f; decade < SolverPanel::plot_high;
             decade *= 10.0f) {
            const int y = row_of(decade);
            image.fill(Box{plot.x0, y, plot.x1, y + hairline}, decade_colour);
        }
        const int threshold = row_of(converged_distance);
        image.fill(Box{plot.x0, threshold, plot.x1, threshold + hairline}, converged_colour);
        // Restart marks go down before the curve, so the curve stays visible across them.
        for (const PlotPoint& point : panel.history) {
            if (!point.restart)
                continue;
            const int x = static_cast<int>(std::lround(column_of(point.seconds)));
            image.fill(Box{x, plot.y0, x + tick, plot.y1}, restart_colour);
        }
        const Box clip{std::max(plot.x0, inside.x0), std::max(plot.y0, inside.y0),
                       std::min(plot.x1, inside.x1), std::min(plot.y1, inside.y1)};
        for (std::size_t i = 0; i < panel.history.size(); ++i) {
            const PlotPoint& b = panel.history[i];
            // The first point pairs with itself, so a single reading still shows as a square.
            const PlotPoint& a = i == 0 ? b : panel.history[i - 1];
            draw_line(image, clip, column_of(a.seconds), row_of(a.distance), column_of(b.seconds),
                      row_of(b.distance), tick, curve_colour);
        }
    }
};

SolverPanelView::SolverPanelView() : state_(std::make_unique<State>()) {}

SolverPanelView::~SolverPanelView() = default;

void SolverPanelView::draw(const SolverPanel& panel, int width, int height, float scale) {
    State& s = *state_;
    // Opened only on the first draw, whether or not it succeeds.
    if (!s.font_tried) {
        s.font_tried = true;
        s.font.open(dejavu_sans, dejavu_sans_size, "solver panel");
    }
    if (s.font.face() == nullptr)
        return;
    scale = Overlay::layout_scale(scale);
    if (scale != s.scale && !s.lay_out(scale, panel))
        return;
    s.paint(panel);
    s.layer.upload(s.image);
    // The image's right edge lands margin pixels in from the window's right edge.
    s.layer.copy(width - s.margin - s.image.width, s.margin, width, height);
}

// The desktop panel leaves the screen by not being drawn, so there is nothing to undo.
void SolverPanelView::hide() {}

void SolverPanelView::forget_gl() {
    state_->layer.forget_gl();
}

void SolverPanelView::release_gl() {
    state_->layer.release_gl();
}
