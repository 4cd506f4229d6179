#pragma once

// The model file: the whole part model (planes, faces, features with their element trees,
// sections with entities and dimensions, parameters, names) as versioned JSON.

#include "model.h"

namespace vyx::host {

extern const int model_file_version;

// The model as the text of a model file; throws std::runtime_error naming what cannot be
// written.
std::string model_to_text(const Model &model);
// Writes the model to path atomically (a temporary file beside it, then a rename). False, with
// a message naming the file and what went wrong, when it cannot; the old file is then intact.
bool save_model(const Model &model, const std::string &path, std::string &error);
// Reads a model from text (name: the file's name, for messages); nullptr with a message naming
// the file and what is wrong for a broken, truncated or foreign file.
std::unique_ptr<Model> model_from_text(const std::string &text, const std::string &name, std::string &error);
// Reads a model file and makes it the open model. False with the message when the file is
// refused; the open model is then left as it was.
bool load_model(const std::string &path, std::string &error);

}  // namespace vyx::host
