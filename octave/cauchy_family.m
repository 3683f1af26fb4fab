function [x, y, G, B] = cauchy_family (kind, n, r, varargin)
  % [x, y, G, B] = cauchy_family (kind, n, r [, parameters]): nodes x, y
  % (n-by-1) and generators G, B (n-by-r, complex normal random with randn,
  % so the caller's seed decides them) of a test Cauchy-like matrix
  %
  %   C(i,j) = (G(i,:) * B(j,:)') / (x(i) - y(j)).
  %
  %   "separated"   x and y interlaced on the unit circle: x(k) at the
  %                 angle 2 pi k / n, y(k) halfway between x(k) and x(k+1)
  %   "concentric"  x on the unit circle, y on the circle of radius rho
  %                 about the same centre, turned by pi / n; parameter rho
  %                 (default 1.02).  rho = 1 is "separated"; the condition
  %                 grows about like rho^n (1/(x - y.') at n = 1000: 4e8
  %                 at rho = 1.02, 7e12 at 1.03, 7e18 at 1.05)
  %   "clustered"   x and y in m clusters (default 4) centred on the unit
  %                 circle, the nodes of each normal random (randn) about
  %                 its centre with deviation delta (default 1e-2): all
  %                 nodes distinct and no x(i) equal to a y(j) (almost
  %                 surely; checked), but those of a cluster close
  %                 together, so that the entries span a wide range;
  %                 parameters m, delta
  %   "graded"      "separated" nodes and the rows of B scaled so that the
  %                 columns of C are graded from 1 to 1e-18:
  %                 B(j,:) *= 10^(-18 (j-1)/(n-1))
  %   "scaled"      "separated" nodes and the generators scaled by a factor
  %                 f (default 1e200) shared between them, C scaled by f:
  %                 G *= f^share, B *= f^(1-share); parameters f, share
  %                 (default 1/2)
  G = crandn (n, r);
  B = crandn (n, r);
  switch (kind)
    case 'separated'
      [x, y] = interlaced (n);
    case 'concentric'
      rho = parameter (varargin, 1, 1.02);
      [x, y] = interlaced (n);
      y = rho * y;
    case 'clustered'
      m = min (parameter (varargin, 1, 4), max (n, 1));
      delta = parameter (varargin, 2, 1e-2);
      centre = exp (2i * pi * mod (0:n-1, m)' / m);
      x = centre + delta * crandn (n, 1) / sqrt (2);
      y = centre + delta * crandn (n, 1) / sqrt (2);
      if (any ((x == y.')(:)) || numel (unique (x)) < n || numel (unique (y)) < n)
        error ('cauchy_family: clustered nodes coincide; draw again');
      end
    case 'graded'
      [x, y] = interlaced (n);
      B = B .* 10 .^ (-18 * (0:n-1)' / max (n - 1, 1));
    case 'scaled'
      f = parameter (varargin, 1, 1e200);
      share = parameter (varargin, 2, 1/2);
      [x, y] = interlaced (n);
      G = G * f^share;
      B = B * f^(1 - share);
    otherwise
      error ('cauchy_family: unknown kind "%s"', kind);
  end
end

function [x, y] = interlaced (n)
  t = 2 * pi * (0:n-1)' / n;
  x = exp (1i * t);
  y = exp (1i * (t + pi / n));
end

function v = parameter (args, k, default)
  if (numel (args) >= k)
    v = args{k};
  else
    v = default;
  end
end
