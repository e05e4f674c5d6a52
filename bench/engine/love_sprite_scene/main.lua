-- The engine's sprite scene in LÖVE: count sprites of one 64 x 64 texture
-- with alpha (or drawn 1 x 1), each moving and turning every frame, from the
-- same seeds as the engine's. A headless LÖVE reports no frame times, so the
-- loop times itself: each frame is the moves, the drawing and the present,
-- and the median and 99th percentile of the timed frames are printed.
--
--   love <this folder> <count> <size in pixels> <timed frames> <warm-up frames>

local count, size, frames, warmup = 1000, 64, 120, 10
local image
local movers = {}
local timed = {}
local done = 0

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

-- The engine's y points up and its angles turn counter-clockwise on screen.
local function draw()
  local scale = size / 64
  local radians = math.pi / 180
  love.graphics.origin()
  love.graphics.clear(0.2, 0.2, 0.25, 1)
  for i = 1, count do
    local m = movers[i]
    love.graphics.draw(image, 512 + m.x, 384 - m.y, -m.angle * radians, scale, scale, 32, 32)
  end
  love.graphics.present()
end

local function report()
  table.sort(timed)
  local n = #timed
  local median = timed[math.floor((n + 1) / 2)]
  local p99 = timed[math.max(1, math.ceil(n * 0.99))]
  io.write(string.format("love frame ms: median %.4f p99 %.4f frames %d\n", median * 1000, p99 * 1000, n))
  io.flush()
end

function love.run()
  start(love.arg.parseGameArguments(arg))
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 1 end
    end
    local before = love.timer.getTime()
    move()
    draw()
    local after = love.timer.getTime()
    done = done + 1
    if done > warmup then timed[#timed + 1] = after - before end
    if #timed >= frames then
      report()
      return 0
    end
  end
end
