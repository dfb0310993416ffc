#include <cstdio>
#include <string>

#include "app/arm.h"
#include "app/solver_panel_view.h"
#include "platform/web/page.h"

// The page's solver panel: the page lays out in HTML what the program hands
// it each frame the panel is shown (Platform::Web::show_panel), as JSON:
//   {"lines": [[label, value], ...], "state": word, "summary": sentence,
//    "threshold": height, "plot": [[x, height, restart], ...],
//    "joints": [[name, fraction, value], ...]}
// with the plot's x (0 at the left, 5 s ago, to 1 now) and heights (0 to 1,
// the log scale of plot_height) already worked out, so that the page only
// draws.

namespace {

// The panel's texts hold no quote, backslash or control character; the
// degree sign goes as UTF-8.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

void number(std::string& json, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    json += text;
}

}  // namespace

struct SolverPanelView::State {
    std::string json;
    bool on_page = false;
};

SolverPanelView::SolverPanelView() : state_(std::make_unique<State>()) {}

SolverPanelView::~SolverPanelView() = default;

void SolverPanelView::draw(const SolverPanel& panel, int, int, float) {
    std::string& json = state_->json;
    json = "{\"lines\":[";
    bool first = true;
    for (const PanelLine& line : panel.lines()) {
        json += first ? "[" : ",[";
        json += quoted(line.label) + "," + quoted(line.value) + "]";
        first = false;
    }
    json += "],\"state\":" + quoted(state_name(panel.state));
    json += ",\"summary\":" + quoted(panel.summary());
    json += ",\"threshold\":";
    number(json, plot_height(converged_distance));
    json += ",\"plot\":[";
    first = true;
    for (const PlotPoint& point : panel.history) {
        json += first ? "[" : ",[";
        number(json, 1.0 - (panel.now - point.seconds) / SolverPanel::plot_seconds);
        json += ",";
        number(json, plot_height(point.distance));
        json += point.restart ? ",1]" : ",0]";
        first = false;
    }
    json += "],\"joints\":[";
    first = true;
    for (const JointBar& bar : panel.joints) {
        char value[32];
        std::snprintf(value, sizeof value, "%.1f\xC2\xB0", static_cast<double>(bar.value));
        json += first ? "[" : ",[";
        json += quoted(bar.name) + ",";
        number(json, bar.fraction());
        json += "," + quoted(value) + "]";
        first = false;
    }
    json += "]}";
    Platform::Web::show_panel("solver", json.c_str());
    state_->on_page = true;
}

void SolverPanelView::hide() {
    if (state_->on_page)
        Platform::Web::show_panel("solver", nullptr);
    state_->on_page = false;
}

void SolverPanelView::forget_gl() {}

void SolverPanelView::release_gl() {}
