#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

class UserLibraries;

// The user's favourite fonts and favourite entries of the text catalogues (text animations,
// voices, text templates), kept in the user's libraries. Every call reads or writes the store
// afresh; nothing is cached. GUI thread only.

// The installed font families for any writing system, in the font database's order.
QStringList installedFontFamilies();

// The favourite font families, in the order they were starred.
QStringList fontFavoriteList(const UserLibraries& libraries);

// Stars an installed family (exactly as the font database spells it), or takes every star of it
// away when it has one. False, with nothing written, for a family that is not installed.
bool toggleFontFavoriteIn(UserLibraries& libraries, const QString& family);

// The favourites of each catalogue kind ("animation", "voice", "template").
QVariantMap catalogFavoriteLists(const UserLibraries& libraries);

// Stars catalogue entry `id` of `kind`, or takes every star of it away when it has one. False,
// with nothing written, for an unknown kind, an id of no or more than 128 characters, or a new
// star on a list that already holds 512.
bool toggleCatalogFavoriteIn(UserLibraries& libraries, const QString& kind, const QString& id);

} // namespace tesk
