# The line's subtitle on the legacy text agent Caption: the create callback gives it the line's text
# and binds it, so it reveals "Hello there." as the line plays, in glyphs of vertex format 9 (20
# bytes a vertex) on its frame, and its white glyphs on its (128, 0, 0) background form the box the
# Vulkan device's picture shows (subtitle_picture_case).
subtitle_picture_case Caption 20 128,0,0
