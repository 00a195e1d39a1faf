#pragma once
// The bundles' row of the start-up table: the bundle type is described (with its extension, so
// "bundle" files are found by type), and a stopping engine lets go of the save manager's bundles.
void RegisterBundleTypes();
void StopBundles();
