-- The engine's sprite scene in LÖVE: count sprites of one 64 x 64 texture
-- with alpha (or drawn 1 x 1), each moving and turning every frame, from the
-- same seeds as the engine's. A headless LÖVE reports no frame times, so the
-- loop times itself.
--
--   love <this folder> <count> <size in pixels> <timed frames> <warm-up frames> <floor frames>
--
-- The scene is built once; each line "go" on standard input then runs one
-- round in the same window: warm-up frames of the scene, floor frames of a
-- clear and present alone (the least any frame of this window costs), then
-- timed frames of the scene (the moves, the drawing and the present), and
-- writes one line
--   love frame ms: median M p99 P draw D present Q floor F floor_lo L
-- (medians of the frames, of their drawing part and of their present, the
-- floor's median and fastest frame). The end of the input ends the
-- program, so a caller may run one round in a fresh process or many in one.

local count, size, frames, warmup, floorFrames = 1000, 64, 120, 10, 60
local image
local movers = {}
local timed, drawTimes, presentTimes, floorTimes = {}, {}, {}, {}
local done = 0
local phase = "idle"

local seed = 7
local function nextValue(low, high)
  seed = (seed * 1664525 + 1013904223) % 4294967296
  return low + (high - low) * math.floor(seed / 256) / 16777216
end

local function start(args)
  count = tonumber(args[1]) or count
  size = tonumber(args[2]) or size
  frames = tonumber(args[3]) or frames
  warmup = tonumber(args[4]) or warmup
  floorFrames = tonumber(args[5]) or floorFrames
  -- A chequer of opaque and half-transparent cells stands for the art.
  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y)
    local on = (math.floor(x / 8) + math.floor(y / 8)) % 2 == 0
    if on then return 1, 0.8, 0.2, 1 end
    return 0.2, 0.4, 1, 0.5
  end)
  image = love.graphics.newImage(data)
  for i = 1, count do
    -- The order of the draws is the engine's: x, y, vx, vy, angle, spin.
    local m = {}
    m.x = nextValue(-480, 480)
    m.y = nextValue(-350, 350)
    m.vx = nextValue(-60, 60)
    m.vy = nextValue(-60, 60)
    m.angle = nextValue(0, 360)
    m.spin = nextValue(-90, 90)
    movers[i] = m
  end
end

local dt = 1 / 60
local function move()
  for i = 1, count do
    local m = movers[i]
    m.x = m.x + m.vx * dt
    m.y = m.y + m.vy * dt
    if m.x < -500 or m.x > 500 then m.vx = -m.vx end
    if m.y < -370 or m.y > 370 then m.vy = -m.vy end
    m.angle = m.angle + m.spin * dt
  end
end

local function clear()
  love.graphics.origin()
  love.graphics.clear(0.2, 0.2, 0.25, 1)
end

-- The engine's y points up and its angles turn counter-clockwise on screen.
-- The present is the caller's.
local function draw()
  local scale = size / 64
  local radians = math.pi / 180
  clear()
  for i = 1, count do
    local m = movers[i]
    love.graphics.draw(image, 512 + m.x, 384 - m.y, -m.angle * radians, scale, scale, 32, 32)
  end
end

local function percentile(values, fraction)
  table.sort(values)
  return values[math.max(1, math.ceil(#values * fraction))]
end

local function median(values)
  table.sort(values)
  return values[math.floor((#values + 1) / 2)]
end

local function report()
  io.write(string.format(
    "love frame ms: median %.4f p99 %.4f draw %.4f present %.4f floor %.4f floor_lo %.4f frames %d\n",
    median(timed) * 1000, percentile(timed, 0.99) * 1000, median(drawTimes) * 1000,
    median(presentTimes) * 1000, median(floorTimes) * 1000, percentile(floorTimes, 0) * 1000, #timed))
  io.flush()
end

-- One frame of the loop: waiting for the next round, a floor frame, or a
-- frame of the scene.
local function step()
  local getTime = love.timer.getTime
  if phase == "idle" then
    local line = io.read("*l")
    if line == nil or line == "quit" then return 0 end
    timed, drawTimes, presentTimes, floorTimes = {}, {}, {}, {}
    done = 0
    phase = warmup > 0 and "warm" or (floorFrames > 0 and "floor" or "scene")
    return nil
  end
  -- The warm-up comes first, so that the floor is measured in the same warm
  -- window and driver as the timed frames.
  if phase == "warm" then
    move()
    draw()
    love.graphics.present()
    done = done + 1
    if done >= warmup then phase = floorFrames > 0 and "floor" or "scene" end
    return nil
  end
  if phase == "floor" then
    local before = getTime()
    clear()
    love.graphics.present()
    floorTimes[#floorTimes + 1] = getTime() - before
    if #floorTimes >= floorFrames then phase = "scene" end
    return nil
  end
  local before = getTime()
  move()
  draw()
  local drawn = getTime()
  love.graphics.present()
  local after = getTime()
  done = done + 1
  if done > warmup then
    timed[#timed + 1] = after - before
    drawTimes[#drawTimes + 1] = drawn - before
    presentTimes[#presentTimes + 1] = after - drawn
  end
  if #timed >= frames then
    if #floorTimes == 0 then floorTimes[1] = 0 end
    report()
    phase = "idle"
  end
  return nil
end

function love.run()
  start(love.arg.parseGameArguments(arg))
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 1 end
    end
    return step()
  end
end
