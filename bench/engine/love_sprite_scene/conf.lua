-- The window of the engine's sprite scene: 1024 x 768, no vsync, and only
-- the modules the scene uses.
function love.conf(t)
  t.identity = "halvex-sprite-scene"
  t.window.title = "sprite scene"
  t.window.width = 1024
  t.window.height = 768
  t.window.vsync = 0
  t.window.resizable = false
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
  t.modules.touch = false
  t.modules.video = false
end
