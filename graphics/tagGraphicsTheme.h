#ifndef GRAPHICS_TAGGRAPHICSTHEME_H
#define GRAPHICS_TAGGRAPHICSTHEME_H

// Colour theme of the whole drawing, kept in the settings file as a number.
enum tagGraphicsTheme {
    GRAPHICS_THEME_OPERATION = 0,
    GRAPHICS_THEME_PUBLISH = 1,
    GRAPHICS_THEME_MODERN = 2,
};

#endif
