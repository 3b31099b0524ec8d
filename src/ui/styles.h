#pragma once
// The style roles of every window: colours, fonts and inner margins, given
// to a widget by name ("accent", "health_good", …) and drawn by one style
// sheet. Only for the user-interface thread.

#include <QString>

class QWidget;

namespace arkistomo {

/// Role names, the values of the "role" property the style sheet matches.
namespace role {
inline constexpr const char* APP_FRAME = "app";
inline constexpr const char* HEADER_FRAME = "header";
inline constexpr const char* HEADER_BUTTON = "header_button";
inline constexpr const char* TITLE = "title";
inline constexpr const char* SUBTITLE = "subtitle";
inline constexpr const char* HEALTH_GOOD = "health_good";
inline constexpr const char* HEALTH_WARNING = "health_warning";
inline constexpr const char* HEALTH_BAD = "health_bad";
inline constexpr const char* HEALTH_BUSY = "health_busy";
inline constexpr const char* MUTED = "muted";
inline constexpr const char* STATUS = "status";
inline constexpr const char* STEP_ACTIVE = "step_active";
inline constexpr const char* STEP_DONE = "step_done";
inline constexpr const char* STEP_IDLE = "step_idle";
inline constexpr const char* REVIEW_CARD = "review_card";
inline constexpr const char* HELP_BUTTON = "help_button";
inline constexpr const char* ACCENT = "accent";
inline constexpr const char* PRIMARY = "primary";
inline constexpr const char* WARNING = "warning";
}  // namespace role

/// Selects the flat theme, the font family and the style sheet of every
/// role for the whole application. Safe to call more than once.
void configure_styles();

/// The style sheet that draws the roles.
QString style_sheet();

/// Segoe UI where installed, otherwise the system's sans-serif family.
QString ui_font_family();

/// Gives the widget a role and redraws it when the role changed.
void set_role(QWidget* widget, const char* role_name);

/// The role a widget was given ("" for none).
QString role_of(const QWidget* widget);

/// Width in pixels of `characters` average characters of the widget's font,
/// the way a text field is sized by characters.
int character_width(const QWidget* widget, int characters);

}  // namespace arkistomo
