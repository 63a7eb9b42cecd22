#pragma once

#include "editor/Lists/AssetDiskFacts.h"
#include "editor/Lists/AssetListPublisher.h"
#include "editor/Lists/ClipListPublisher.h"
#include "editor/Lists/ListedAssets.h"
#include "editor/Lists/MusicListPublisher.h"
#include "editor/Lists/TimelineMarkRows.h"
#include "editor/Text/TextListModels.h"

#include <QVariantList>

#include <optional>

namespace tesk {

// The lists the interface shows and the publishers that announce only what changed in them.
struct ListState {
    // The start page's recent projects.
    QVariantList recentProjects;
    ClipListPublisher clips;
    MusicListPublisher music;
    KeyedRowModel seams{seamRowRoles()};
    KeyedRowModel markers{markerRowRoles()};
    AssetListPublisher assets;
    TurnDiskFacts assetDisk;
    // Kept from one refresh of the lists to the next while the assets, library and disk agree.
    std::optional<ListedAssets> listedAssets;
    SubtitleListModel subtitles;
    TimelineTextModel texts;
};

} // namespace tesk
