#pragma once
#include <string>
#include <vector>

#include "content/Archive.h"
#include "host/Options.h"

namespace ts {

// The files a packed stage of `folder` holds, sorted by name, the manifest first: stage.json
// and every file a resource path reaches there (a file of a kind the loader reads, under no
// hidden folder, inside the folder), nothing else: the asset generator's recipes, the monkey's
// expectations and an editor's leftovers stay out. Empty, with `error`, when one cannot be read.
// `order`, the text of a road order (app/web/road-order.txt: resource paths under "[first frame]"
// and "[road]"), goes into the manifest as the members' start and road.
std::vector<ArchiveInput> PackedFiles(const std::string& folder, const std::string& madeWith, std::string& error,
                                      const std::string& order = {});

// `toystage pack [-o FILE] [--order FILE] [STAGE_DIR]`: checks the stage as `check` and `check --layout` do and
// refuses one with errors or controls a finger cannot use; else writes the packed stage (docs/packed-stage.md). The
// same folder makes the same bytes.
int Pack(const Options& options);

// `toystage unpack FILE DIR`: the packed stage's files into the new or empty folder DIR, which
// packs again to the same bytes.
int Unpack(const Options& options);

}  // namespace ts
