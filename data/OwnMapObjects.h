#pragma once
// Map categories, object ID ranges and layers that the guide itself reserves or treats specially.
// The publisher's map uses categories below 400000; the guide adds its own objects to the loaded
// map in the categories 400000-400003 and finds them again by category and ID.

namespace ownobjects {

// Categories of the publisher's map the guide reacts to.
constexpr int kCategoryRailway = 49; // drawn in the railway style
constexpr int kCategoryStop = 68; // transport stops; object ID = stop ID
constexpr int kCategoryRoute = 69; // route lines; object ID = the route's IdMap, drawn only while shown

// The guide's own categories.
constexpr int kCategoryMarker = 400000; // firm markers
constexpr int kCategoryNote = 400001; // the user's notes; object ID = note ID + kNoteIdOffset
constexpr int kCategoryLogo = 400002; // firm logos; object ID = firm ID + kLogoIdOffset
constexpr int kCategoryEstate = 400003; // real-estate markers

constexpr int kNoteIdOffset = 1000000000;
constexpr int kLogoIdOffset = 5000000;

// Layers (Ploskost) of the guide's own objects.
constexpr int kMarkerLayer = 30;
constexpr int kOwnLayer = 32; // logos and notes

// True for the guide's own categories (markers, notes, logos, real-estate markers).
constexpr bool isOwnCategory(int category) { return category >= kCategoryMarker && category <= kCategoryEstate; }

} // namespace ownobjects
